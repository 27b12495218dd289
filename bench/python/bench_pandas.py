"""ztime's Python module beside pandas, on one core, in one run.

Each row does the same work on the same column of random instants from
1970 to 2037 (pandas with pytz has no rules past 2037) under
America/New_York: pandas with pytz zones (its fastest path here), pandas
with zoneinfo zones, and ztime. Prints the best of a few runs in ns per
instant and each pandas figure's ratio to ztime's.
Usage: bench_pandas.py [ROWS]   (default 2,000,000; strftime rows take a tenth)
"""

import os
import sys
import time
import zoneinfo

import numpy as np
import pandas as pd
import pytz

import ztime

ZONE = "America/New_York"


def best(work, repeats=3):
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        work()
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 2_000_000
    rng = np.random.default_rng(34)
    seconds = rng.integers(0, 2145916800, rows, dtype=np.int64)
    series = pd.Series(pd.to_datetime(seconds, unit="s", utc=True))
    naive = series.dt.tz_localize(None)
    text_rows = max(rows // 10, 1000)
    text_series = series.iloc[:text_rows]
    text_numpy = naive.iloc[:text_rows].to_numpy()
    zone = ztime.Zone(ZONE)
    peers = {"pytz": pytz.timezone(ZONE), "zoneinfo": zoneinfo.ZoneInfo(ZONE)}
    six = ["year", "month", "day", "hour", "minute", "second"]

    def pandas_fields(tz):
        local = series.dt.tz_convert(tz).dt
        return [getattr(local, name) for name in six]

    walls = zone.to_local(naive)
    table = [
        # (work, rows, pandas(tz), ztime)
        ("local hour", rows, lambda tz: series.dt.tz_convert(tz).dt.hour,
         lambda: zone.to_fields(series, frame=False)["hour"]),
        ("six local fields", rows, pandas_fields, lambda: zone.to_fields(series, frame=False)),
        ("wall clock (tz_convert + tz_localize(None))", rows,
         lambda tz: series.dt.tz_convert(tz).dt.tz_localize(None), lambda: zone.to_local(series)),
        ("back to instants (tz_localize)", rows,
         lambda tz: walls.dt.tz_localize(tz, ambiguous="NaT", nonexistent="NaT"),
         lambda: zone.to_instant(walls, "NaT")),
        ("'%Y-%m-%d %H:%M:%S', a Series of str", text_rows,
         lambda tz: text_series.dt.tz_convert(tz).dt.strftime("%Y-%m-%d %H:%M:%S"),
         lambda: zone.format(text_series)),
        # pandas has no numpy text column: beside its dt.strftime above.
        ("'%Y-%m-%d %H:%M:%S', a numpy str column", text_rows, "above",
         lambda: zone.format(text_numpy, output="str")),
        ("'%Y-%m-%d %H:%M:%S', a numpy bytes column", text_rows, "above",
         lambda: zone.format(text_numpy, output="bytes")),
    ]
    print(f"ztime {ztime.__version__}, pandas {pd.__version__}, numpy {np.__version__}, "
          f"{rows:,} instants ({text_rows:,} for text), one core, ns per instant")
    print("| work | pandas, pytz | pandas, zoneinfo | ztime | fastest pandas / ztime |")
    print("|---|---:|---:|---:|---:|")
    figures = {}
    for name, count, theirs, ours in table:
        ztime_ns = best(ours) / count * 1e9
        if theirs != "above":
            figures = {}
            for label, tz in peers.items():
                figures[label] = best(lambda: theirs(tz), 2 if count == text_rows else 3) / count * 1e9
        fastest = min(figures.values()) if figures else None
        cells = [f"{figures[label]:,.1f}" if theirs != "above" else "" for label in peers]
        ratio = f"{fastest / ztime_ns:,.0f}x" if fastest else ""
        print(f"| {name} | {cells[0]} | {cells[1]} | {ztime_ns:,.1f} | {ratio} |")


if __name__ == "__main__":
    main()
