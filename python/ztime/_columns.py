"""The columns as the loops read them, and the errors they raise: the part
of the package between numpy or pandas and ztime._ztime."""

import sys

import numpy as np

from . import _ztime

class ZoneError(ValueError):
    """A zone that could not be loaded; the message is ztime's reason."""


class OutOfRangeError(ValueError):
    """An element outside 1970-01-01 00:00:00 .. 2106-02-07 06:28:15 UTC, or NaT."""


class NonexistentTimeError(ValueError):
    """A local reading the clocks skipped, under the choice "raise"."""


class AmbiguousTimeError(ValueError):
    """A local reading the clocks showed twice, under the choice "raise"."""


# ztime's local_fields, 16 bytes: the batch call writes this array directly.
_FIELDS_DTYPE = np.dtype(
    {
        "names": [
            "year",
            "month",
            "day",
            "hour",
            "minute",
            "second",
            "weekday",
            "yearday",
            "type_index",
            "is_dst",
            "utc_offset",
        ],
        "formats": ["=i2", "u1", "u1", "u1", "u1", "u1", "u1", "=u2", "u1", "?", "=i4"],
        "offsets": [0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12],
        "itemsize": 16,
    }
)
assert _FIELDS_DTYPE.itemsize == _ztime.LOCAL_FIELDS_SIZE

_LAYOUT_U32, _LAYOUT_I64, _LAYOUT_TICKS = 0, 1, 2
_FAULT_NONE, _FAULT_NAT, _FAULT_RANGE, _FAULT_SKIPPED, _FAULT_REPEATED = range(5)
_TICKS = {
    "s": 1,
    "ms": 10**3,
    "us": 10**6,
    "ns": 10**9,
    "ps": 10**12,
    "fs": 10**15,
    "as": 10**18,
}
# Units whose values are whole seconds: read as datetime64[s].
_COARSE_UNITS = {"Y", "M", "W", "D", "h", "m"}
_RANGE_TEXT = "ztime's range, 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC"
# A text wider than this is taken as it is cut.
_WIDEST_TEXT = 4096


class _Column:
    """An input column as the loops read it, and how to dress the answers."""

    __slots__ = ("values", "layout", "ticks", "unit", "container", "index", "name", "shape")

    def dress(self, result, pandas_kind=None):
        """result (one dimension) in the input's shape and container."""
        if self.container is None:
            return result.reshape(self.shape) if len(self.shape) != 1 else result
        import pandas as pd

        if pandas_kind == "instants":
            # Instants: aware, in UTC.
            index = pd.DatetimeIndex(result).tz_localize("UTC")
            if self.container == "index":
                return index.rename(self.name)
            return pd.Series(index, index=self.index, name=self.name)
        if self.container == "index":
            if result.dtype.kind == "M":
                return pd.DatetimeIndex(result, name=self.name)
            return pd.Index(result, name=self.name, dtype=object)
        dtype = object if result.dtype.kind in "US" else None
        return pd.Series(result, index=self.index, name=self.name, dtype=dtype)


def _pandas():
    # pandas is not imported for a program that never hands it in.
    return sys.modules.get("pandas")


def _column(values, wall=False):
    """values as a one-dimensional column the loops read (a view where it can)."""
    column = _Column()
    column.container = None
    column.index = None
    column.name = None
    pd = _pandas()
    if pd is not None and isinstance(values, (pd.Series, pd.Index)):
        column.container = "series" if isinstance(values, pd.Series) else "index"
        column.index = values.index if column.container == "series" else None
        column.name = values.name
        if isinstance(values.dtype, pd.DatetimeTZDtype):
            if wall:
                raise TypeError(
                    "a wall-clock reading has no zone: this column is tz-aware "
                    "(take .dt.tz_localize(None) of its local time first)"
                )
            values = values.array.asi8 if column.container == "series" else values.asi8
            values = values.view("M8[ns]")
        else:
            values = values.to_numpy()
    array = np.asarray(values)
    if array.dtype == object and pd is not None:
        # Timestamps or datetimes, as to_numpy() gives them for an aware
        # Series: read as pandas reads them (naive ones as UTC).
        array = pd.to_datetime(array.reshape(-1), utc=True).tz_localize(None).to_numpy().reshape(
            array.shape
        )
    column.shape = array.shape
    if array.ndim != 1:
        array = array.reshape(-1)
    kind = array.dtype.kind
    if kind == "M":
        unit, count = np.datetime_data(array.dtype)
        if unit == "generic":
            raise TypeError("a datetime64 column needs a unit (datetime64[s], [ns], ...)")
        if unit in _COARSE_UNITS:
            array, unit = array.astype("M8[s]"), "s"
        elif count != 1:
            array = array.astype(f"M8[{unit}]")
        column.values = array.view(np.int64)
        column.layout = _LAYOUT_TICKS
        column.ticks = _TICKS[unit]
        column.unit = unit
    elif kind in "iu":
        if array.dtype == np.uint32 and not wall:
            column.values = array
            column.layout = _LAYOUT_U32
        else:
            if array.dtype == np.uint64:
                # Past 2**63 is far out of range either way.
                array = np.minimum(array, np.uint64(2**63 - 1))
            column.values = array.astype(np.int64, copy=False)
            column.layout = _LAYOUT_I64
        column.ticks = 1
        column.unit = "s"
    else:
        raise TypeError(
            "instants are uint32 or int64 seconds since 1970, datetime64 of any unit, "
            f"or a pandas Series or DatetimeIndex of them, not {array.dtype}"
        )
    return column


def _element_text(column, position):
    value = column.values[position]
    if column.layout == _LAYOUT_TICKS:
        return str(np.int64(value).view(f"M8[{column.unit}]"))
    return str(int(value))


def _raise_fault(fault, position, text, zone=None, back=False):
    """The exception for the first element without an answer, in words."""
    where = f"element {position}"
    if fault == _FAULT_NAT:
        raise OutOfRangeError(
            f"{where} is NaT, which has no {'instant' if back else 'local time'} "
            "(masked=True gives NaT there)"
        )
    if fault == _FAULT_RANGE:
        if back:
            raise OutOfRangeError(
                f"{where}: the local time {text} in {zone.name} has no instant within "
                f"{_RANGE_TEXT} (masked=True gives NaT there)"
            )
        raise OutOfRangeError(f"{where} ({text}) lies outside {_RANGE_TEXT} (masked=True masks it)")
    if fault == _FAULT_SKIPPED:
        raise NonexistentTimeError(
            f"{where}: the local time {text} does not exist in {zone.name}: the clocks "
            "skipped it (choice 'compatible', 'earlier', 'later' or 'NaT' takes it)"
        )
    raise AmbiguousTimeError(
        f"{where}: the local time {text} is ambiguous in {zone.name}: the clocks "
        "showed it twice (choice 'compatible', 'earlier', 'later' or 'NaT' takes it)"
    )


def _mask_for(masked, count):
    return np.zeros(count, np.uint8) if masked else None


# The errors are ztime's, wherever they are defined.
for _error in (ZoneError, OutOfRangeError, NonexistentTimeError, AmbiguousTimeError):
    _error.__module__ = "ztime"
