# ztime.dask on a LocalCluster of two worker processes on the loopback
# address: a 10-million-row column converted, formatted and read back on
# the workers, beside the answers of this process.
import hashlib

import numpy as np
import pandas as pd
import pytest

import ztime

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import dask.dataframe as dd  # noqa: E402

import ztime.dask  # noqa: E402

pytestmark = pytest.mark.cluster

ROWS = 10_000_000
PARTITIONS = 8


def digest(texts):
    """One line of hex for a partition's texts: compared instead of carried."""
    return pd.Series([hashlib.sha256("\n".join(texts).encode()).hexdigest()])


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        memory_limit="4GiB",
    )
    with distributed.Client(cluster) as connected:
        yield connected
    cluster.close()


def test_ten_million_rows_on_two_workers_as_in_one_process(client):
    assert len(client.scheduler_info()["workers"]) == 2
    assert all(address.startswith("tcp://127.0.0.1:") for address in client.scheduler_info()["workers"])
    rng = np.random.default_rng(34)
    instants = rng.integers(0, 2**32, ROWS, dtype=np.int64) * 10**9 + rng.integers(0, 10**9, ROWS)
    column = pd.Series(instants.view("M8[ns]"), name="instant")
    frame = dd.from_pandas(column.to_frame(), npartitions=PARTITIONS)
    zone = ztime.Zone("America/New_York")

    local = ztime.dask.to_local(frame["instant"], zone)
    fields = ztime.dask.to_fields(frame["instant"], zone)
    text = ztime.dask.format(frame["instant"], zone, "%Y-%m-%d %H:%M:%S %Z")
    back = ztime.dask.to_instant(local, zone, "earlier")
    later = ztime.dask.to_instant(local, zone, "later")
    round_trip = ((back.dt.tz_localize(None) == frame["instant"]) | (later.dt.tz_localize(None) == frame["instant"]))
    digests = text.map_partitions(digest, meta=pd.Series([], dtype=object))
    sizes = frame["instant"].map_partitions(len, meta=pd.Series([], dtype=int))
    on_cluster = dask.compute(
        local,
        fields["hour"].sum(),
        fields["is_dst"].sum(),
        fields["subsecond"].sum(),
        digests,
        round_trip.sum(),
        sizes,
    )
    cluster_local, hours, dst, subsecond, cluster_digests, round_trips, sizes = on_cluster

    alone_local = zone.to_local(column)
    assert (cluster_local.to_numpy() == alone_local.to_numpy()).all()
    alone_fields = zone.to_fields(column)
    assert hours == alone_fields["hour"].sum()
    assert dst == alone_fields["is_dst"].sum()
    assert subsecond == alone_fields["subsecond"].sum()
    alone_text = zone.format(column, "%Y-%m-%d %H:%M:%S %Z")
    starts = np.concatenate([[0], np.cumsum(sizes.to_numpy())])
    alone_digests = [
        digest(alone_text.iloc[start:end]).iloc[0] for start, end in zip(starts[:-1], starts[1:])
    ]
    assert cluster_digests.tolist() == alone_digests
    assert round_trips == ROWS
