"""ztime for numpy and pandas: time zones over columns of instants.

ztime converts instants from 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC
to local time under any zone of the tz database, formats them, and takes
local readings back to instants, a column at a time, with the interpreter's
lock released while it works::

    import numpy as np
    import ztime

    paris = ztime.Zone("Europe/Paris")
    instants = np.array(["2024-03-31T00:59:59", "2024-03-31T01:00:00"], "datetime64[s]")
    paris.to_local(instants)        # wall-clock datetime64: 01:59:59, 03:00:00
    paris.format(instants, "%Y-%m-%d %H:%M:%S %Z")
    paris.to_fields(instants)["hour"]

Columns are numpy arrays of uint32 or int64 seconds since 1970, numpy
``datetime64`` of any unit, or pandas Series and DatetimeIndex (naive ones
read as UTC; tz-aware ones by their instant). What comes back has the
input's shape: a numpy array for a numpy array, a Series with the same
index for a Series, an Index for a DatetimeIndex. Parts of a second are
kept: beside the fields (``subsecond``), in the wall-clock readings, and put
back on the way back.

An element outside ztime's range, or NaT, raises :class:`OutOfRangeError`
(a ``ValueError``) that names its position; ``masked=True`` marks such
elements instead (NaT, an empty text, a masked field).

Zones come from the system's zone directory, else from the tz database
compiled into the module (:func:`zones` lists it), so a machine without
tzdata converts too.
"""

from __future__ import annotations

import os

import numpy as np

from . import _ztime

__all__ = [
    "Zone",
    "ZoneError",
    "OutOfRangeError",
    "NonexistentTimeError",
    "AmbiguousTimeError",
    "zones",
    "local_zone",
    "to_fields",
    "to_local",
    "format",
    "to_instant",
    "FIELDS",
    "CHOICES",
    "TZDATA_VERSION",
    "__version__",
]

__version__ = _ztime.version

#: The tz database release the embedded table was compiled from.
TZDATA_VERSION = _ztime.embedded_zone_version()

#: The civil choices of :meth:`Zone.to_instant`.
CHOICES = ("compatible", "earlier", "later", "raise", "NaT")

#: The local fields of :meth:`Zone.to_fields`, in order.
FIELDS = (
    "year",
    "month",
    "day",
    "hour",
    "minute",
    "second",
    "weekday",
    "yearday",
    "is_dst",
    "utc_offset",
)


from ._columns import (
    _FAULT_NONE,
    _FIELDS_DTYPE,
    _LAYOUT_U32,
    _TICKS,
    _WIDEST_TEXT,
    AmbiguousTimeError,
    NonexistentTimeError,
    OutOfRangeError,
    ZoneError,
    _column,
    _element_text,
    _mask_for,
    _pandas,
    _raise_fault,
)

class Zone:
    """A time zone of the tz database, held whole (16 KB) by the module.

    ``Zone(name)`` reads the zone file ``name`` from the zone directory
    (``directory``, else ``$TZDIR``, else the system's
    ``/usr/share/zoneinfo``), or from a path; where there is no such file it
    takes the zone from the table compiled into the module. ``source``
    narrows that: ``"files"`` or ``"embedded"``. ``Zone()`` is the local
    zone, as :func:`local_zone` gives it.

    A zone that cannot be loaded raises :class:`ZoneError` with ztime's
    reason. Zones pickle as their whole rule set, so every worker of a
    cluster reads the same rules whatever its own tzdata holds.
    """

    __slots__ = ("_value", "_source", "_widths", "__weakref__")

    def __init__(self, name=None, *, directory=None, source="auto"):
        if source not in ("auto", "files", "embedded"):
            raise ValueError(f"source is 'auto', 'files' or 'embedded', not {source!r}")
        self._value = _ztime.ZoneValue()
        self._widths = {}
        if name is None:
            _load_local(self)
            return
        if not isinstance(name, str):
            raise TypeError(f"a zone's name is a str, not {type(name).__name__}")
        reasons = []
        if source in ("auto", "files"):
            loaded, status, text, _ = self._value.load_file(name, directory)
            if loaded:
                self._source = "file"
                return
            reasons.append(text)
            if status != "not_found" or source == "files":
                raise ZoneError(text)
        bare = name[1:] if name.startswith(":") else name
        loaded, status, text, _ = self._value.load_embedded(bare)
        if loaded:
            self._source = "embedded"
            return
        reasons.append(f"{bare!r} is not in the embedded table (tzdata {TZDATA_VERSION})")
        raise ZoneError("; ".join(reasons))

    @classmethod
    def from_tz_string(cls, text):
        """A zone from a POSIX TZ string, such as ``"CET-1CEST,M3.5.0,M10.5.0/3"``."""
        zone = cls.__new__(cls)
        zone._value = _ztime.ZoneValue()
        zone._widths = {}
        loaded, _, reason, _ = zone._value.load_tz_string(text)
        if not loaded:
            raise ZoneError(reason)
        zone._source = "TZ string"
        return zone

    @classmethod
    def from_bytes(cls, data):
        """A zone from the bytes of a compiled zone file (TZif), footer included."""
        zone = cls.__new__(cls)
        zone._value = _ztime.ZoneValue()
        zone._widths = {}
        loaded, _, reason, _ = zone._value.load_image(bytes(data))
        if not loaded:
            raise ZoneError(reason)
        zone._source = "image"
        return zone

    @property
    def name(self):
        """What the zone was loaded from: an IANA name, a path or a TZ string."""
        return self._value.name

    @property
    def source(self):
        """Where the rules came from: "file", "embedded", "TZ string", "image" or "UTC"."""
        return self._source

    def __repr__(self):
        return f"ztime.Zone({self.name!r})"

    def __eq__(self, other):
        return isinstance(other, Zone) and self._value.state() == other._value.state()

    def __hash__(self):
        return hash(self._value.state())

    def __reduce__(self):
        return (_zone_from_state, (self._value.state(), self._source, __version__))

    def transitions(self, *, frame=False):
        """Every change of offset, daylight flag or abbreviation from 1970 to 2106.

        A dict of numpy columns (a DataFrame with ``frame=True``): ``instant``
        (datetime64[s], UTC), ``utc_offset`` (seconds east of UTC),
        ``is_dst`` and ``abbreviation`` after the change, and the same with
        ``_before`` for the time before it.
        """
        instants, before, after, dst_before, dst_after, abbr_before, abbr_after = (
            self._value.transitions()
        )
        columns = {
            "instant": instants.astype(np.int64).view("M8[s]"),
            "utc_offset": after.astype(np.int32),
            "is_dst": dst_after.astype(bool),
            "abbreviation": np.array(abbr_after, dtype=object),
            "utc_offset_before": before.astype(np.int32),
            "is_dst_before": dst_before.astype(bool),
            "abbreviation_before": np.array(abbr_before, dtype=object),
        }
        if frame:
            import pandas as pd

            return pd.DataFrame(columns)
        return columns

    def to_fields(self, values, *, masked=False, frame=None):
        """The local fields of each instant.

        A dict of numpy columns, views of one array that ztime writes
        whole: ``year``, ``month`` (1-12), ``day``, ``hour``, ``minute``,
        ``second``, ``weekday`` (0 is Sunday), ``yearday`` (0-365),
        ``is_dst``, ``utc_offset`` (seconds east of UTC), and for a
        datetime64 finer than seconds ``subsecond``, the ticks below the
        second in the input's unit. ``frame=True`` (the default for pandas
        input, with its index) gives a DataFrame. With ``masked=True`` an
        element out of range or NaT is masked (numpy masked arrays, pandas
        nullable columns) instead of raising :class:`OutOfRangeError`.
        """
        column = _column(values)
        count = len(column.values)
        fields = np.empty(count, _FIELDS_DTYPE)
        subsecond = np.empty(count, np.int64) if column.ticks > 1 else None
        mask = _mask_for(masked, count)
        fault, position = self._value.to_fields(
            column.values, column.layout, column.ticks, fields, subsecond, mask
        )
        if fault != _FAULT_NONE:
            _raise_fault(fault, position, _element_text(column, position))
        names = FIELDS + (("subsecond",) if subsecond is not None else ())
        raw = {name: fields[name] for name in FIELDS}
        if subsecond is not None:
            raw["subsecond"] = subsecond
        if len(column.shape) != 1:
            raw = {name: raw[name].reshape(column.shape) for name in names}
        if frame is None:
            frame = column.container is not None
        if not frame:
            if masked:
                bad = mask.astype(bool).reshape(column.shape)
                return {name: np.ma.MaskedArray(raw[name], mask=bad) for name in names}
            return raw
        import pandas as pd

        index = column.index
        if column.container == "index":
            index = values
        if masked:
            bad = mask.astype(bool)
            data = {}
            for name in names:
                part = np.ascontiguousarray(raw[name])
                if part.dtype == bool:
                    data[name] = pd.arrays.BooleanArray(part, bad.copy())
                else:
                    data[name] = pd.arrays.IntegerArray(part, bad.copy())
            return pd.DataFrame(data, index=index)
        return pd.DataFrame(raw, index=index)

    def to_local(self, values, *, masked=False):
        """Local wall-clock time of each instant, as naive datetime64.

        What ``tz_convert(zone).tz_localize(None)`` gives in pandas: the
        instant's reading under the zone, in the input's unit (seconds for
        integer seconds and units of a second or more), parts of a second
        kept. ``masked=True`` gives NaT where an element is out of range or
        NaT, instead of raising :class:`OutOfRangeError`.
        """
        column = _column(values)
        count = len(column.values)
        wall = np.empty(count, np.int64)
        mask = _mask_for(masked, count)
        fault, position = self._value.to_wall(
            column.values, column.layout, column.ticks, wall, mask
        )
        if fault != _FAULT_NONE:
            _raise_fault(fault, position, _element_text(column, position))
        return column.dress(wall.view(f"M8[{column.unit}]"))

    def format(self, values, format="%Y-%m-%d %H:%M:%S", *, masked=False, output=None):
        """Each instant's local time as text, as ztime's strftime writes it.

        ``output`` is ``"str"`` (a numpy array of str, the default for numpy
        input), ``"bytes"`` (a numpy array of bytes, the fastest),
        or ``"object"`` (Python str objects, the default for pandas input,
        which comes back as a Series or Index of str). The conversions are
        those of ztime's strftime in the C locale (no ``%f``: parts of a
        second are not written). ``masked=True`` gives the empty text where
        an element is out of range or NaT, instead of raising
        :class:`OutOfRangeError`.
        """
        encoded = format.encode("utf-8")
        if b"\0" in encoded:
            raise ValueError("a format holds no NUL")
        column = _column(values)
        if output is None:
            output = "object" if column.container is not None else "str"
        if output not in ("str", "bytes", "object"):
            raise ValueError(f"output is 'str', 'bytes' or 'object', not {output!r}")
        count = len(column.values)
        mask = _mask_for(masked, count)
        if not encoded:
            empty = {"str": "U1", "bytes": "S1", "object": object}[output]
            result = np.zeros(count, empty) if output != "object" else np.full(count, "", object)
            return column.dress(result)
        width = self._format_width(encoded, format)
        arguments = (format, column.values, column.layout, column.ticks)
        while True:
            high = False
            if output == "bytes":
                result = np.zeros(count, f"S{width + 1}")
                fault, position, wider = self._value.format_bytes(*arguments, result, mask)
            elif output == "object":
                result = np.empty(count, object)
                fault, position, wider = self._value.format_objects(
                    *arguments, width, result, mask
                )
            else:
                result = np.zeros(count, f"U{width}")
                fault, position, wider, high = self._value.format_str(*arguments, result, mask)
            if fault != _FAULT_NONE:
                _raise_fault(fault, position, _element_text(column, position))
            if not wider or width >= _WIDEST_TEXT:
                break
            width *= 2
            if mask is not None:
                mask[:] = 0
        self._widths[format] = width
        if high:
            # Bytes above 127 (a format or an abbreviation beyond ASCII):
            # decoded as UTF-8 rather than widened.
            raw = np.zeros(count, f"S{width + 1}")
            self._value.format_bytes(*arguments, raw, mask)
            result = np.char.decode(raw, "utf-8", "replace")
        return column.dress(result)

    def _format_width(self, encoded, format):
        """Room for the texts of format: found on instants that show every
        type of the zone, every month and every weekday; a wider text found
        later widens it."""
        width = self._widths.get(format)
        if width is not None:
            return width
        instants = [0, 2**32 - 1]
        # Every month and weekday of 2024 (a leap year), twice a month.
        instants += [1704067200 + day * 86400 + 43200 for day in range(0, 366, 15)]
        transitions = self._value.transitions()[0]
        instants += [int(t) for t in transitions[:512]]
        probe = np.array(instants, np.uint32)
        room = np.zeros(len(probe), f"S{len(encoded) * 8 + 64}")
        self._value.format_bytes(format, probe, _LAYOUT_U32, 1, room, None)
        longest = max(len(text) for text in room)
        return max(longest, 1)

    def to_instant(self, readings, choice="compatible", *, masked=False, unit=None):
        """Local readings back to instants.

        ``readings`` are naive wall-clock datetime64 (or a Series or
        DatetimeIndex of them, or int64 wall-clock seconds), or local fields:
        a dict or DataFrame with ``year``, ``month``, ``day`` and optionally
        ``hour``, ``minute``, ``second`` and ``subsecond`` (ticks of
        ``unit``, nanoseconds by default). Fields outside their ranges carry
        over as on a calendar (``hour=25`` is the next day at 01:00).

        A reading the clocks skipped or showed twice takes ``choice``:

        - ``"compatible"``: a skipped time moves forward by the gap's length,
          a repeated one is the earlier (zoneinfo's ``fold=0``; pandas'
          ``ambiguous=True, nonexistent=<the gap as a Timedelta>``);
        - ``"earlier"``, ``"later"``: the earlier or later of the instants
          around the change (a skipped time read under the offset after or
          before it);
        - ``"raise"``: :class:`NonexistentTimeError` or
          :class:`AmbiguousTimeError` naming the first such reading;
        - ``"NaT"``: NaT for them (pandas' ``ambiguous="NaT"``,
          ``nonexistent="NaT"``).

        The instants come back as datetime64 in the input's unit (UTC), for
        pandas input aware in UTC; parts of a second are put back. A reading
        without an instant in ztime's range raises :class:`OutOfRangeError`
        (``masked=True``: NaT there).
        """
        if choice not in CHOICES:
            raise ValueError(f"choice is one of {', '.join(CHOICES)}, not {choice!r}")
        code = CHOICES.index(choice)
        pd = _pandas()
        if isinstance(readings, dict) or (pd is not None and isinstance(readings, pd.DataFrame)):
            return self._fields_to_instant(readings, code, masked, unit)
        column = _column(readings, wall=True)
        count = len(column.values)
        instants = np.empty(count, np.int64)
        mask = _mask_for(masked, count)
        fault, position = self._value.to_instant(
            column.values, column.layout, column.ticks, code, instants, mask
        )
        if fault != _FAULT_NONE:
            _raise_fault(fault, position, _element_text(column, position), self, back=True)
        return column.dress(instants.view(f"M8[{column.unit}]"), "instants")

    def _fields_to_instant(self, readings, code, masked, unit):
        pd = _pandas()
        frame = pd is not None and isinstance(readings, pd.DataFrame)
        for name in ("year", "month", "day"):
            if name not in readings:
                raise ValueError(f"local fields need {name!r}")
        year = np.ascontiguousarray(np.asarray(readings["year"]).reshape(-1), np.int64)
        count = len(year)

        def field(name):
            if name not in readings:
                return np.zeros(count, np.int64)
            return np.ascontiguousarray(np.asarray(readings[name]).reshape(-1), np.int64)

        subsecond = field("subsecond") if "subsecond" in readings else None
        if unit is None:
            unit = "ns" if subsecond is not None else "s"
        if unit not in _TICKS:
            raise ValueError(f"unit is one of {', '.join(_TICKS)}, not {unit!r}")
        instants = np.empty(count, np.int64)
        mask = _mask_for(masked, count)
        fault, position = self._value.fields_to_instant(
            year,
            field("month"),
            field("day"),
            field("hour"),
            field("minute"),
            field("second"),
            subsecond,
            _TICKS[unit],
            code,
            instants,
            mask,
        )
        if fault != _FAULT_NONE:
            reading = ", ".join(
                f"{name}={int(field(name)[position])}"
                for name in ("year", "month", "day", "hour", "minute", "second")
            )
            _raise_fault(fault, position, f"({reading})", self, back=True)
        result = instants.view(f"M8[{unit}]")
        if frame:
            return pd.Series(pd.DatetimeIndex(result).tz_localize("UTC"), index=readings.index)
        return result


def _zone_from_state(state, source, version):
    zone = Zone.__new__(Zone)
    zone._value = _ztime.ZoneValue()
    zone._widths = {}
    if version != __version__:
        raise ZoneError(
            f"this zone was pickled by ztime {version}; this is ztime {__version__}, "
            "whose zone values may differ in layout"
        )
    zone._value.set_state(state)
    zone._source = source
    return zone


def _load_local(zone):
    """The local zone as the C library finds it: TZ when set, else
    /etc/localtime; a name whose file is missing from the embedded table."""
    tz = os.environ.get("TZ")
    loaded, _, reason, file_read = zone._value.load(tz)
    if loaded:
        zone._source = "UTC" if tz == "" else "file" if file_read or tz is None else "TZ string"
        return
    name = _ztime.local_zone_name()
    if name:
        found = zone._value.load_embedded(name)[0]
        if found:
            zone._source = "embedded"
            return
    if tz is None:
        # No /etc/localtime and no name: UTC, as every C library reads it.
        zone._value.load("")
        zone._source = "UTC"
        return
    raise ZoneError(f"TZ={tz!r}: {reason}")


def local_zone():
    """The process's local zone: ``$TZ`` when set (a zone name, a path or a
    POSIX TZ string), else ``/etc/localtime``; UTC when neither names one.
    A name without a file is taken from the embedded table."""
    return Zone()


def zones():
    """The names of the zones in the embedded table (links included), in byte order."""
    return _ztime.embedded_zone_names()


_named_zones = {}


def _zone_of(zone):
    if isinstance(zone, Zone):
        return zone
    found = _named_zones.get(zone)
    if found is None:
        found = Zone(zone)
        if len(_named_zones) < 1024:
            _named_zones[zone] = found
    return found


def to_fields(values, zone, **options):
    """``Zone(zone).to_fields(values, ...)``; zone is a name or a :class:`Zone`."""
    return _zone_of(zone).to_fields(values, **options)


def to_local(values, zone, **options):
    """``Zone(zone).to_local(values, ...)``; zone is a name or a :class:`Zone`."""
    return _zone_of(zone).to_local(values, **options)


def format(values, zone, format="%Y-%m-%d %H:%M:%S", **options):
    """``Zone(zone).format(values, format, ...)``; zone is a name or a :class:`Zone`."""
    return _zone_of(zone).format(values, format, **options)


def to_instant(readings, zone, choice="compatible", **options):
    """``Zone(zone).to_instant(readings, choice, ...)``; zone is a name or a :class:`Zone`."""
    return _zone_of(zone).to_instant(readings, choice, **options)
