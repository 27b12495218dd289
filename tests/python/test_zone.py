# Zones: where they come from, their failures in ztime's words, the local
# zone, the table's names, transitions and pickling.
import os
import pickle

import numpy as np
import pytest

import ztime

SYSTEM_ZONES = "/usr/share/zoneinfo"
needs_files = pytest.mark.skipif(
    not os.path.exists(f"{SYSTEM_ZONES}/Europe/Paris"), reason="no system zone files"
)


@needs_files
def test_a_name_reads_the_zone_file_first_then_the_table(tmp_path):
    assert ztime.Zone("Europe/Paris").source == "file"
    # An empty zone directory: the name comes from the table.
    assert ztime.Zone("Europe/Paris", directory=str(tmp_path)).source == "embedded"
    assert ztime.Zone(":Europe/Paris", directory=str(tmp_path)).source == "embedded"
    assert ztime.Zone("Europe/Paris", source="embedded").source == "embedded"
    assert ztime.Zone(f"{SYSTEM_ZONES}/Asia/Tokyo").name == f"{SYSTEM_ZONES}/Asia/Tokyo"


def test_failed_loads_raise_in_ztimes_words(tmp_path):
    broken = tmp_path / "Broken"
    broken.write_bytes(b"TZif2" + b"\0" * 60)
    rows = [
        # (name, options, words the message holds)
        ("No/Such_Zone", {}, ["zone file not found", "not in the embedded table"]),
        ("No/Such_Zone", {"source": "files"}, ["zone file not found"]),
        ("No/Such_Zone", {"source": "embedded"}, ["not in the embedded table"]),
        ("Broken", {"directory": str(tmp_path)}, ["zone file refused at byte", "Broken"]),
    ]
    for name, options, words in rows:
        with pytest.raises(ztime.ZoneError) as caught:
            ztime.Zone(name, **options)
        assert isinstance(caught.value, ValueError)
        for word in words:
            assert word in str(caught.value), (name, options, str(caught.value))
    with pytest.raises(ztime.ZoneError, match="TZ string refused at character"):
        ztime.Zone.from_tz_string("CET-1CEST,M3.5.0")
    with pytest.raises(ztime.ZoneError, match="refused"):
        ztime.Zone.from_bytes(b"not a zone file")
    with pytest.raises(ValueError, match="source"):
        ztime.Zone("UTC", source="web")
    with pytest.raises(TypeError):
        ztime.Zone(3)


def test_tz_strings_and_images_load():
    cet = ztime.Zone.from_tz_string("CET-1CEST,M3.5.0,M10.5.0/3")
    assert (cet.source, cet.name) == ("TZ string", "CET-1CEST,M3.5.0,M10.5.0/3")
    assert list(cet.to_fields(np.array([1700000000], np.uint32))["hour"]) == [23]
    if os.path.exists(f"{SYSTEM_ZONES}/Asia/Tokyo"):
        with open(f"{SYSTEM_ZONES}/Asia/Tokyo", "rb") as image:
            tokyo = ztime.Zone.from_bytes(image.read())
        assert tokyo.source == "image"
        assert list(tokyo.format(np.array([0], np.uint32))) == ["1970-01-01 09:00:00"]


@needs_files
def test_the_local_zone_follows_tz(monkeypatch, tmp_path):
    rows = [
        # (TZ, name, source, hour of instant 1700000000)
        ("Asia/Tokyo", "Asia/Tokyo", "file", 7),
        (":Asia/Tokyo", ":Asia/Tokyo", "file", 7),
        ("JST-9", "JST-9", "TZ string", 7),
        ("", "", "UTC", 22),  # TZ empty: UTC, its name as given
    ]
    for tz, name, source, hour in rows:
        monkeypatch.setenv("TZ", tz)
        zone = ztime.local_zone()
        assert (zone.name, zone.source) == (name, source), tz
        assert zone.to_fields(np.array([1700000000], np.uint32))["hour"][0] == hour, tz
    # A name without its file: the table has it.
    monkeypatch.setenv("TZDIR", str(tmp_path))
    monkeypatch.setenv("TZ", "Asia/Tokyo")
    assert ztime.local_zone().source == "embedded"
    monkeypatch.setenv("TZ", "Nowhere/Zone")
    with pytest.raises(ztime.ZoneError, match="TZ='Nowhere/Zone'"):
        ztime.local_zone()


def test_zones_lists_the_table():
    names = ztime.zones()
    assert "America/New_York" in names and "US/Eastern" in names
    assert names == sorted(names)
    assert ztime.TZDATA_VERSION


def test_transitions_show_both_sides():
    zone = ztime.Zone.from_tz_string("EST5EDT,M3.2.0,M11.1.0")
    table = zone.transitions()
    instants = table["instant"]
    assert instants.dtype == np.dtype("M8[s]")
    assert instants[0] == np.datetime64("1970-03-08T07:00:00")  # second Sunday of March
    assert (table["utc_offset_before"][0], table["utc_offset"][0]) == (-18000, -14400)
    assert (table["abbreviation_before"][0], table["abbreviation"][0]) == ("EST", "EDT")
    assert (bool(table["is_dst_before"][0]), bool(table["is_dst"][0])) == (False, True)
    assert instants[-1] < np.datetime64("2106-02-07T06:28:16")
    assert len(zone.transitions(frame=True)) == len(instants)


def test_a_pickled_zone_keeps_its_rules():
    zone = ztime.Zone.from_tz_string("CET-1CEST,M3.5.0,M10.5.0/3")
    again = pickle.loads(pickle.dumps(zone))
    assert again == zone and hash(again) == hash(zone)
    assert again.name == zone.name and again.source == zone.source
    assert again != ztime.Zone.from_tz_string("JST-9")
