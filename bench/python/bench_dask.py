"""ztime.dask on a LocalCluster: the same 100-million-row job on one worker
process and on two, on this machine's loopback address.

Each partition makes its own random instants from its seed (so no data
crosses to the workers), converts them to local fields and wall-clock time
and formats them under America/New_York, and sends back only sums, so the
run measures the conversions and Dask's own cost. Prints each run's wall
time and the speed-up of two workers over one.
Usage: bench_dask.py [ROWS] [PARTITIONS]   (default 100,000,000 and 40)
"""

import sys
import time

import numpy as np
import pandas as pd

import dask
import dask.dataframe as dd
import distributed

import ztime
import ztime.dask

ZONE = "America/New_York"


def partition(seed, rows):
    rng = np.random.default_rng(seed)
    values = rng.integers(0, 2**32, rows, dtype=np.int64).view("M8[s]").astype("M8[ns]")
    return pd.DataFrame({"instant": values})


def job(rows, partitions):
    size = rows // partitions
    meta = pd.DataFrame({"instant": pd.Series([], dtype="datetime64[ns]")})
    frame = dd.from_map(partition, range(partitions), rows=size, meta=meta)
    zone = ztime.Zone(ZONE)
    fields = ztime.dask.to_fields(frame["instant"], zone)
    local = ztime.dask.to_local(frame["instant"], zone)
    text = ztime.dask.format(frame["instant"], zone, "%Y-%m-%d %H:%M")
    return dask.compute(
        fields["hour"].sum(),
        local.dt.minute.sum(),
        text.str.len().sum(),
    )


def run(workers, rows, partitions):
    cluster = distributed.LocalCluster(
        n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
        dashboard_address=None,
    )
    with distributed.Client(cluster):
        job(rows // 100, partitions)  # the workers import ztime and warm up
        started = time.perf_counter()
        answer = job(rows, partitions)
        elapsed = time.perf_counter() - started
    cluster.close()
    return elapsed, answer


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000_000
    partitions = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    one, answer_one = run(1, rows, partitions)
    two, answer_two = run(2, rows, partitions)
    assert answer_one == answer_two, (answer_one, answer_two)
    print(f"{rows:,} rows in {partitions} partitions, America/New_York, "
          f"fields + wall clock + text each")
    print(f"one worker:  {one:.2f} s ({one / rows * 1e9:.1f} ns a row)")
    print(f"two workers: {two:.2f} s ({two / rows * 1e9:.1f} ns a row)")
    print(f"two workers / one: {one / two:.2f}x")


if __name__ == "__main__":
    main()
