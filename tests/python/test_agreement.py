# The module beside pandas over zoneinfo (tz_convert, strftime) and
# zoneinfo's folds for every zone to 2037, and beside ztime's own one-at-a-time
# C++ answers (the oracle program) for every zone to 2106: random instants
# and the seconds around each transition.
import os
import subprocess
import zoneinfo

import numpy as np
import pandas as pd
import pytest

import ztime

END_2037 = 2145916800  # 2038-01-01 00:00:00 UTC
LAST = 2**32 - 1
ORACLE = os.environ.get("ZTIME_PYTHON_ORACLE")


def zoneinfo_names():
    """The table's zones that zoneinfo reads from the same zone directory."""
    names = []
    for name in ztime.zones():
        try:
            zoneinfo.ZoneInfo(name)
        except (zoneinfo.ZoneInfoNotFoundError, ValueError, IsADirectoryError):
            continue
        names.append(name)
    return names


def probe_instants(zone, end, count, seed):
    """Random instants below end, and each transition's second before, at
    and after."""
    rng = np.random.default_rng(seed)
    random = rng.integers(0, end, count, dtype=np.int64)
    changes = zone.transitions()["instant"].astype(np.int64)
    changes = changes[changes < end]
    around = (changes[:, None] + np.array([-1, 0, 1])).reshape(-1)
    instants = np.concatenate([random, around, [0, end - 1]])
    return np.unique(instants[(instants >= 0) & (instants < end)])


def test_every_zone_agrees_with_pandas_over_zoneinfo_to_2037():
    names = zoneinfo_names()
    assert len(names) > 300
    checked = 0
    for seed, name in enumerate(names):
        zone = ztime.Zone(name)
        instants = probe_instants(zone, END_2037, 200, seed)
        utc = pd.Series(pd.to_datetime(instants, unit="s", utc=True))
        theirs = utc.dt.tz_convert(zoneinfo.ZoneInfo(name))
        ours = zone.to_local(utc)
        expected = theirs.dt.tz_localize(None)
        bad = np.flatnonzero((ours != expected).to_numpy())
        assert bad.size == 0, (name, instants[bad[:5]])
        text = zone.format(utc, "%Y-%m-%d %H:%M:%S %Z")
        their_text = theirs.dt.strftime("%Y-%m-%d %H:%M:%S %Z")
        bad = np.flatnonzero((text != their_text).to_numpy())
        assert bad.size == 0, (name, text.iloc[bad[:3]].tolist(), their_text.iloc[bad[:3]].tolist())
        # Back, beside zoneinfo's folds (pandas' tz_localize misses some of
        # them under zoneinfo, so it is not the judge here): a reading shown
        # twice has fold=0 the earlier instant and fold=1 the later.
        tz = zoneinfo.ZoneInfo(name)
        walls = ours.to_numpy()
        earlier = zone.to_instant(walls, "earlier").astype("M8[s]").astype(np.int64)
        later = zone.to_instant(walls, "later").astype("M8[s]").astype(np.int64)
        folds = np.isnat(zone.to_instant(walls, "NaT"))
        for k, wall in enumerate(expected.dt.to_pydatetime()):
            first = wall.replace(tzinfo=tz, fold=0).timestamp()
            second = wall.replace(tzinfo=tz, fold=1).timestamp()
            assert (earlier[k], later[k]) == (int(first), int(second)), (name, str(wall))
            assert folds[k] == (first != second), (name, str(wall))
        checked += len(instants)
    assert checked > 100_000


@pytest.mark.skipif(not ORACLE, reason="ZTIME_PYTHON_ORACLE names no oracle program")
def test_every_zone_agrees_with_the_cpp_answers_to_2106():
    names = ztime.zones()
    lines = []
    probes = {}
    for seed, name in enumerate(names):
        zone = ztime.Zone(name)
        instants = probe_instants(zone, LAST + 1, 60, seed)
        probes[name] = instants
        lines.append(f"zone {name}")
        lines += [f"local {instant}" for instant in instants]
        fields = zone.to_fields(instants)
        for k in range(0, len(instants), 7):
            lines.append(
                "back {} {} {} {} {} {}".format(
                    *(int(fields[f][k]) for f in ("year", "month", "day", "hour", "minute", "second"))
                )
            )
    run = subprocess.run(
        [ORACLE], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True
    )
    answers = iter(run.stdout.splitlines())
    compared = 0
    for name in names:
        assert next(answers) == "zone", name
        zone = ztime.Zone(name)
        instants = probes[name]
        fields = zone.to_fields(instants)
        text = zone.format(instants, "%Y-%m-%d %H:%M:%S %Z")
        for k, instant in enumerate(instants):
            numbers, oracle_text = next(answers).split("|", 1)
            ours = " ".join(
                str(int(fields[f][k]))
                for f in ("year", "month", "day", "hour", "minute", "second", "weekday", "yearday")
            )
            ours += f" {int(fields['is_dst'][k])} {int(fields['utc_offset'][k])}"
            assert (ours, text[k]) == (numbers, oracle_text), (name, int(instant))
        walls = zone.to_local(instants)[::7]
        found = {c: zone.to_instant(walls, c, masked=True) for c in ("compatible", "earlier", "later")}
        for k in range(len(walls)):
            oracle = next(answers).split()
            for choice_index, choice in enumerate(("compatible", "earlier", "later")):
                value = found[choice][k]
                ours = "-" if np.isnat(value) else str(int(value.astype(np.int64)))
                assert ours == oracle[choice_index], (name, str(walls[k]), choice)
        compared += len(instants)
    assert compared > 50_000
