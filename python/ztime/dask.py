"""ztime over Dask: the conversions of :mod:`ztime` on the columns of a Dask
DataFrame, partition by partition.

Each helper takes a Dask Series (a column of instants, or of wall-clock
readings for :func:`to_instant`) and a zone, a name or a :class:`ztime.Zone`,
and returns a lazy Dask Series or DataFrame with the same partitions and
index; nothing runs until it is computed. The zone travels to the workers
pickled whole, its rule set included, so every worker reads the same rules
whatever tzdata its machine has: the same code runs on a LocalCluster and
on a cluster of many machines (``Client("tcp://scheduler:8786")``), where
each worker needs only the ztime package installed::

    import dask.dataframe as dd
    import ztime.dask

    frame = dd.read_parquet("events/")
    frame["local"] = ztime.dask.to_local(frame["instant"], "Europe/Paris")
    frame["day"] = ztime.dask.format(frame["instant"], "Europe/Paris", "%Y-%m-%d")
    hours = ztime.dask.to_fields(frame["instant"], "Europe/Paris")["hour"]

Each is ``column.map_partitions`` over the method of the same name with the
right ``meta``; any other conversion is written the same way.
"""

from __future__ import annotations

import numpy as np
import pandas as pd

from . import _FIELDS_DTYPE, FIELDS, Zone, _zone_of

__all__ = ["to_fields", "to_local", "format", "to_instant", "fields_meta"]

_NULLABLE = {"i2": "Int16", "u1": "UInt8", "u2": "UInt16", "i4": "Int32", "i8": "Int64", "b1": "boolean"}


def _zone(zone):
    return zone if isinstance(zone, Zone) else _zone_of(zone)


def _has_subsecond(dtype):
    return np.dtype(dtype).kind == "M" if not isinstance(dtype, pd.DatetimeTZDtype) else True


def fields_meta(column, masked=False):
    """The empty DataFrame that describes :func:`to_fields`'s columns for column."""
    names = list(FIELDS) + (["subsecond"] if _has_subsecond(column.dtype) else [])
    data = {}
    for name in names:
        dtype = np.dtype(np.int64) if name == "subsecond" else _FIELDS_DTYPE.fields[name][0]
        if masked:
            code = "b1" if dtype.kind == "b" else f"{dtype.kind}{dtype.itemsize}"
            data[name] = pd.Series([], dtype=_NULLABLE[code])
        else:
            data[name] = pd.Series([], dtype=dtype)
    return pd.DataFrame(data)


def _fields_partition(partition, zone, masked):
    return zone.to_fields(partition, masked=masked, frame=True)


def _local_partition(partition, zone, masked):
    return zone.to_local(partition, masked=masked)


def _format_partition(partition, zone, text_format, masked):
    return zone.format(partition, text_format, masked=masked)


def _instant_partition(partition, zone, choice, masked):
    return zone.to_instant(partition, choice, masked=masked)


def to_fields(column, zone, *, masked=False):
    """The local fields of each instant of column: a Dask DataFrame (see
    :meth:`ztime.Zone.to_fields`)."""
    return column.map_partitions(
        _fields_partition, _zone(zone), masked, meta=fields_meta(column, masked)
    )


def to_local(column, zone, *, masked=False):
    """Local wall-clock time (naive datetime64[ns]) of each instant of column."""
    meta = pd.Series([], dtype="datetime64[ns]", name=column.name)
    return column.map_partitions(_local_partition, _zone(zone), masked, meta=meta)


def format(column, zone, format="%Y-%m-%d %H:%M:%S", *, masked=False):
    """Each instant of column as text (a Series of str)."""
    meta = pd.Series([], dtype=object, name=column.name)
    return column.map_partitions(_format_partition, _zone(zone), format, masked, meta=meta)


def to_instant(column, zone, choice="compatible", *, masked=False):
    """Wall-clock readings of column back to instants (datetime64[ns, UTC])."""
    meta = pd.Series([], dtype="datetime64[ns, UTC]", name=column.name)
    return column.map_partitions(_instant_partition, _zone(zone), choice, masked, meta=meta)
