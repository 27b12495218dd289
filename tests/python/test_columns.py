# The conversions over columns: every input layout, pandas containers,
# parts of a second, the range and NaT, the civil choices, the texts, and
# the interpreter's lock released while a batch call runs.
import threading
import time

import numpy as np
import pandas as pd
import pytest

import ztime

NEW_YORK = ztime.Zone.from_tz_string("EST5EDT,M3.2.0,M11.1.0")
# 2024-03-10 06:59:59 UTC is 01:59:59 EST, the second before the gap;
# 2024-11-03 05:30:00 and 06:30:00 UTC both read 01:30:00 (the fold).
BEFORE_GAP = 1710053999
FOLD_EARLIER = 1730611800
FOLD_LATER = 1730615400
LAST = 2**32 - 1


def seconds(*values):
    return np.array(values, np.uint32)


def test_every_input_layout_reads_the_same_instants():
    instants = [0, BEFORE_GAP, BEFORE_GAP + 1, FOLD_EARLIER, FOLD_LATER, LAST]
    expected = NEW_YORK.to_local(seconds(*instants))
    rows = [
        ("uint32", np.array(instants, np.uint32)),
        ("int64", np.array(instants, np.int64)),
        ("int32", np.array([0, BEFORE_GAP, BEFORE_GAP + 1, FOLD_EARLIER, FOLD_LATER, 2**31 - 1])),
        ("list", list(instants)),
        ("M8[s]", np.array(instants, np.int64).view("M8[s]")),
        ("M8[ms]", np.array(instants, np.int64).view("M8[s]").astype("M8[ms]")),
        ("M8[us]", np.array(instants, np.int64).view("M8[s]").astype("M8[us]")),
        ("M8[ns]", np.array(instants, np.int64).view("M8[s]").astype("M8[ns]")),
        ("M8[10ms]", np.array(instants, np.int64).view("M8[s]").astype("M8[10ms]")),
        ("strided", np.repeat(np.array(instants, np.uint32), 2)[::2]),
        ("strided int64", np.repeat(np.array(instants, np.int64), 3)[::3]),
    ]
    for name, column in rows:
        local = NEW_YORK.to_local(column)
        want = expected
        if name == "int32":
            want = NEW_YORK.to_local(seconds(*column))
        assert np.array_equal(local.astype("M8[s]"), want), name


def test_coarse_units_read_as_seconds():
    rows = [
        ("M8[D]", np.array(["2024-07-01"], "M8[D]"), "2024-06-30T20:00:00"),
        ("M8[h]", np.array(["2024-07-01T05"], "M8[h]"), "2024-07-01T01:00:00"),
        ("M8[m]", np.array(["2024-07-01T05:07"], "M8[m]"), "2024-07-01T01:07:00"),
        ("M8[M]", np.array(["2024-07"], "M8[M]"), "2024-06-30T20:00:00"),
        ("M8[Y]", np.array(["2024"], "M8[Y]"), "2023-12-31T19:00:00"),
        ("M8[W]", np.array(["1970-01-08"], "M8[W]"), "1970-01-07T19:00:00"),
    ]
    for name, column, local in rows:
        result = NEW_YORK.to_local(column)
        assert result.dtype == np.dtype("M8[s]"), name
        assert result[0] == np.datetime64(local), name


def test_parts_of_a_second_are_kept_and_put_back():
    rows = [
        ("ms", "2024-03-10T06:59:59.999", "2024-03-10T01:59:59.999", 999),
        ("us", "2024-03-10T07:00:00.000001", "2024-03-10T03:00:00.000001", 1),
        ("ns", "2024-11-03T05:30:00.123456789", "2024-11-03T01:30:00.123456789", 123456789),
        ("ps", "1970-01-01T05:00:00.000000000001", "1970-01-01T00:00:00.000000000001", 1),
    ]
    for unit, instant, local, subsecond in rows:
        column = np.array([instant], f"M8[{unit}]")
        wall = NEW_YORK.to_local(column)
        assert wall.dtype == column.dtype and wall[0] == np.datetime64(local, unit), unit
        assert NEW_YORK.to_fields(column)["subsecond"][0] == subsecond, unit
        back = NEW_YORK.to_instant(wall, "earlier")
        assert back.dtype == column.dtype and back[0] == column[0], unit
    # Before 1970 a part of a second lies in the second before: out of range.
    with pytest.raises(ztime.OutOfRangeError, match="element 0"):
        NEW_YORK.to_local(np.array(["1969-12-31T23:59:59.999"], "M8[ms]"))


def test_the_fields_are_views_of_one_array_written_whole():
    column = seconds(BEFORE_GAP, BEFORE_GAP + 1, LAST)
    fields = NEW_YORK.to_fields(column)
    assert set(fields) == set(ztime.FIELDS)
    base = fields["year"].base
    assert all(np.shares_memory(fields[name], base) for name in ztime.FIELDS)
    expected = {
        "year": [2024, 2024, 2106],
        "month": [3, 3, 2],
        "day": [10, 10, 7],
        "hour": [1, 3, 1],
        "minute": [59, 0, 28],
        "second": [59, 0, 15],
        "weekday": [0, 0, 0],
        "yearday": [69, 69, 37],
        "is_dst": [False, True, False],
        "utc_offset": [-18000, -14400, -18000],
    }
    for name, values in expected.items():
        assert fields[name].tolist() == values, name
    two_dimensions = NEW_YORK.to_fields(column[:2].reshape(2, 1))
    assert two_dimensions["hour"].shape == (2, 1)


def test_out_of_range_and_nat_raise_naming_the_first_position():
    rows = [
        ("negative", np.array([5, -1, -2]), 1, "(-1) lies outside ztime's range"),
        ("past 2106", np.array([0, 0, 2**32]), 2, "(4294967296) lies outside"),
        ("uint64", np.array([2**64 - 1], np.uint64), 0, "lies outside"),
        ("before 1970", np.array(["1969-12-31T23:59:59"], "M8[s]"), 0, "1969-12-31T23:59:59"),
        ("NaT", np.array(["2024-01-01", "NaT"], "M8[ns]"), 1, "is NaT"),
    ]
    calls = [
        lambda column, **o: NEW_YORK.to_local(column, **o),
        lambda column, **o: NEW_YORK.to_fields(column, **o),
        lambda column, **o: NEW_YORK.format(column, **o),
    ]
    for name, column, position, words in rows:
        for call in calls:
            with pytest.raises(ztime.OutOfRangeError) as caught:
                call(column)
            assert isinstance(caught.value, ValueError)
            assert f"element {position}" in str(caught.value), name
            assert words in str(caught.value), name


def test_masked_elements_read_as_nat_empty_or_masked():
    column = np.array(["2024-07-01T12:00", "NaT", "1960-01-01T00:00"], "M8[s]")
    local = NEW_YORK.to_local(column, masked=True)
    assert local[0] == np.datetime64("2024-07-01T08:00") and np.isnat(local[1:]).all()
    assert NEW_YORK.format(column, masked=True).tolist() == ["2024-07-01 08:00:00", "", ""]
    fields = NEW_YORK.to_fields(column, masked=True)
    assert fields["hour"].mask.tolist() == [False, True, True] and fields["hour"][0] == 8
    frame = NEW_YORK.to_fields(column, masked=True, frame=True)
    assert frame["hour"].dtype == "UInt8" and frame["hour"].isna().tolist() == [False, True, True]
    assert frame["is_dst"].dtype == "boolean"


def test_pandas_containers_come_back_as_they_went_in():
    instants = pd.to_datetime(["2024-01-01 12:00", "2024-07-01 12:00:00.5"])
    series = pd.Series(instants, index=["a", "b"], name="seen")
    aware = series.dt.tz_localize("UTC").dt.tz_convert("Asia/Tokyo")
    for name, column in [("Series", series), ("aware Series", aware)]:
        local = NEW_YORK.to_local(column)
        assert isinstance(local, pd.Series) and list(local.index) == ["a", "b"], name
        assert local.name == "seen" and local.iloc[1] == pd.Timestamp("2024-07-01 08:00:00.5")
        text = NEW_YORK.format(column, "%H:%M %Z")
        assert text.tolist() == ["07:00 EST", "08:00 EDT"] and text.dtype == object, name
        frame = NEW_YORK.to_fields(column)
        assert isinstance(frame, pd.DataFrame) and frame["subsecond"].tolist() == [0, 500000000]
        back = NEW_YORK.to_instant(local)
        assert str(back.dtype) == "datetime64[ns, UTC]", name
        assert (back.dt.tz_localize(None) == series).all(), name
    index = pd.DatetimeIndex(instants, name="seen")
    local = NEW_YORK.to_local(index)
    assert isinstance(local, pd.DatetimeIndex) and local.name == "seen"
    assert isinstance(NEW_YORK.format(index), pd.Index)
    assert list(NEW_YORK.to_fields(index).index) == list(index)
    assert NEW_YORK.to_fields(series, frame=False)["hour"].tolist() == [7, 8]
    with pytest.raises(TypeError, match="tz-aware"):
        NEW_YORK.to_instant(aware)


# Local readings around the gap (02:00-03:00 is skipped on 2024-03-10) and
# the fold (01:00-02:00 is shown twice on 2024-11-03), with each choice.
GAP = "2024-03-10T02:30:00"
FOLD = "2024-11-03T01:30:00"
CHOICE_ROWS = [
    # (choice, reading, instant in UTC or None for NaT)
    ("compatible", GAP, "2024-03-10T07:30:00"),
    ("earlier", GAP, "2024-03-10T06:30:00"),
    ("later", GAP, "2024-03-10T07:30:00"),
    ("NaT", GAP, None),
    ("compatible", FOLD, "2024-11-03T05:30:00"),
    ("earlier", FOLD, "2024-11-03T05:30:00"),
    ("later", FOLD, "2024-11-03T06:30:00"),
    ("NaT", FOLD, None),
    ("raise", "2024-07-01T12:00:00", "2024-07-01T16:00:00"),
]


def test_the_civil_choices_on_a_gap_and_a_fold():
    for choice, reading, instant in CHOICE_ROWS:
        found = NEW_YORK.to_instant(np.array([reading], "M8[s]"), choice)[0]
        if instant is None:
            assert np.isnat(found), (choice, reading)
        else:
            assert found == np.datetime64(instant), (choice, reading)
    readings = np.array(["2024-07-01T12:00", GAP, FOLD], "M8[s]")
    with pytest.raises(ztime.NonexistentTimeError, match="element 1: the local time 2024-03-10T02:30"):
        NEW_YORK.to_instant(readings, "raise")
    with pytest.raises(ztime.AmbiguousTimeError, match="element 0: .*2024-11-03T01:30"):
        NEW_YORK.to_instant(readings[2:], "raise")
    with pytest.raises(ValueError, match="choice is one of"):
        NEW_YORK.to_instant(readings, "shift_forward")


def test_the_way_back_from_fields_and_its_range():
    fields = {"year": [2024, 2024], "month": [3, 2], "day": [10, 29], "hour": [2, 25], "minute": [30, 0]}
    found = NEW_YORK.to_instant(fields, "earlier")
    assert found.dtype == np.dtype("M8[s]")
    assert found.tolist() == [np.datetime64("2024-03-10T06:30:00"), np.datetime64("2024-03-01T06:00:00")]
    with_parts = dict(fields, subsecond=[5, 0])
    assert NEW_YORK.to_instant(with_parts, unit="ms")[0] == np.datetime64("2024-03-10T07:30:00.005")
    frame = pd.DataFrame(fields)
    assert str(NEW_YORK.to_instant(frame).dtype) == "datetime64[ns, UTC]"
    rows = [
        ("before 1970", np.array(["1969-12-31T18:59:59"], "M8[s]"), "1969-12-31T18:59:59"),
        ("past 2106", np.array(["2106-02-07T01:28:16"], "M8[s]"), "2106-02-07T01:28:16"),
        ("far", np.array([2**62], np.int64), str(2**62)),
    ]
    for name, readings, words in rows:
        with pytest.raises(ztime.OutOfRangeError, match=f"element 0: the local time {words}"):
            NEW_YORK.to_instant(readings)
        assert np.isnat(NEW_YORK.to_instant(readings, masked=True)[0]), name
    # Both ends of the range, read back.
    edges = np.array(["1969-12-31T19:00:00", "2106-02-07T01:28:15"], "M8[s]")
    assert NEW_YORK.to_instant(edges).astype(np.int64).tolist() == [0, LAST]
    with pytest.raises(ztime.OutOfRangeError, match="element 0: the local time .*year=1969"):
        NEW_YORK.to_instant({"year": [1969], "month": [12], "day": [31], "hour": [18]})
    with pytest.raises(ztime.OutOfRangeError, match="is NaT"):
        NEW_YORK.to_instant(np.array(["NaT"], "M8[ns]"))


def test_texts_in_every_output_and_width():
    column = seconds(0, BEFORE_GAP + 1)
    rows = [
        ("str", np.dtype("U19"), ["1969-12-31 19:00:00", "2024-03-10 03:00:00"]),
        ("bytes", np.dtype("S20"), [b"1969-12-31 19:00:00", b"2024-03-10 03:00:00"]),
        ("object", np.dtype(object), ["1969-12-31 19:00:00", "2024-03-10 03:00:00"]),
    ]
    for output, dtype, texts in rows:
        result = NEW_YORK.format(column, output=output)
        assert result.dtype == dtype and result.tolist() == texts, output
    # A text wider than any the first look found widens the column.
    zone = ztime.Zone.from_tz_string("EST5EDT,M3.2.0,M11.1.0")
    assert zone.format(seconds(0), "%Y").tolist() == ["1969"]
    long_format = "%A %B %d %Y " * 40
    assert zone.format(seconds(0), long_format)[0] == ("Wednesday December 31 1969 " * 40)
    assert NEW_YORK.format(seconds(0), "").tolist() == [""]
    assert NEW_YORK.format(seconds(0), "é %Y").tolist() == ["é 1969"]
    with pytest.raises(ValueError, match="NUL"):
        NEW_YORK.format(column, "%Y\0")
    with pytest.raises(ValueError, match="output"):
        NEW_YORK.format(column, output="list")


def test_the_lock_is_released_while_a_column_converts():
    column = np.random.default_rng(7).integers(0, 2**32, 20_000_000, dtype=np.uint32)
    started = time.perf_counter()
    NEW_YORK.to_fields(column)
    alone = time.perf_counter() - started
    gaps = []
    worker = threading.Thread(target=NEW_YORK.to_fields, args=(column,))
    last = time.perf_counter()
    worker.start()
    while worker.is_alive():
        now = time.perf_counter()
        gaps.append(now - last)
        last = now
    worker.join()
    # Held, the lock would stop this loop for the whole call.
    assert max(gaps) < alone / 2, (max(gaps), alone)
