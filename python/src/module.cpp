// ztime._ztime: zone values and the columns' loops for the Python package
// (python/ztime/__init__.py holds the interface a user calls). Arrays come
// in already normalised to one dimension and a known layout; each loop runs
// with the interpreter's lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <ztime/tzdb.h>
#include <ztime/version.h>
#include <ztime/ztime.h>

#include "columns.h"

namespace py = pybind11;

namespace ztime::python {

namespace {

// A load's outcome for the Python side: whether it succeeded, the
// enumerator's name, ztime's words for it, and whether a zone file was read
// (zone::load reads a value as a TZ string when no file has it).
using load_outcome = std::tuple<bool, std::string, std::string, bool>;

// The fourth value is true only when the load succeeded, file_status is ok and a path was
// recorded. A result that succeeds with any other file_status, as when the value was taken as a TZ
// string, gives false there and true in the first place.
load_outcome outcome_of(const zone_result& result) {
    char text[512];
    describe(result, text, sizeof text);
    return {bool(result), zone_status_name(result.status), text,
            bool(result) && result.file_status == zone_status::ok && result.path[0] != '\0'};
}

// Python's None becomes a null pointer, which stays distinct from an empty string. The pointer
// borrows the optional's own text, so it is good only while that argument lives; load and
// load_file use it within the one call.
const char* optional_text(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

// A zone value on the heap: 16 KB is too much to move around by value.
class py_zone {
public:
    // The zone is allocated here and no method resets the pointer, which is why the others
    // dereference zone_ without a test. The loads and set_state write into this same object, so a
    // reference from value() sees their changes.
    py_zone() : zone_(std::make_unique<zone>()) {}

    load_outcome load(const std::optional<std::string>& value) {
        return outcome_of(zone_->load(optional_text(value)));
    }
    load_outcome load_file(const std::optional<std::string>& name,
                           const std::optional<std::string>& directory) {
        return outcome_of(zone_->load_file(optional_text(name), optional_text(directory)));
    }
    load_outcome load_tz_string(const std::string& text) {
        return outcome_of(zone_->load_tz_string(std::string_view(text)));
    }
    load_outcome load_image(const py::bytes& image) {
        // The view borrows the bytes object's storage without a copy; the caller's reference keeps
        // it alive for the length of the load.
        std::string_view bytes = image;
        return outcome_of(zone_->load_image(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size()));
    }
    load_outcome load_embedded(const std::string& name) {
        return outcome_of(load_embedded_zone(*zone_, std::string_view(name)));
    }

    std::string name() const { return zone_->name(); }

    // Every transition of the range: its instant, and the offset, daylight
    // flag and abbreviation on each side.
    py::tuple transitions() const {
        std::vector<std::uint32_t> instants;
        std::vector<std::int32_t> offsets_before, offsets_after;
        std::vector<std::uint8_t> dst_before, dst_after;
        py::list abbrevs_before, abbrevs_after;
        // The walk feeds each answer's instant back in as the next question, so it ends only
        // because next_transition answers with a later instant or with nothing. With changes at
        // 100 and 200 it asks about 0, 100 and 200, and the last answer is empty.
        std::optional<zone_transition> next = zone_->next_transition(0);
        while (next) {
            instants.push_back(next->instant);
            offsets_before.push_back(next->before.utc_offset);
            offsets_after.push_back(next->after.utc_offset);
            // Any non-zero flag is brought to 1, so Python sees just 0 or 1.
            dst_before.push_back(std::uint8_t(next->before.is_dst != 0));
            dst_after.push_back(std::uint8_t(next->after.is_dst != 0));
            abbrevs_before.append(py::str(next->before.abbrev));
            abbrevs_after.append(py::str(next->after.abbrev));
            next = zone_->next_transition(next->instant);
        }
        // The cast makes each vector a Python list, and numpy then picks the dtype from the list's
        // contents. The vectors' own element types do not carry over, so a caller that needs a
        // given width has to convert. Entry k of all seven columns describes the same transition.
        return py::make_tuple(py::array(py::cast(instants)), py::array(py::cast(offsets_before)),
                              py::array(py::cast(offsets_after)), py::array(py::cast(dst_before)),
                              py::array(py::cast(dst_after)), abbrevs_before, abbrevs_after);
    }

    // The whole value, for pickling: a zone is copied by copying its bytes.
    py::bytes state() const {
        // The state is the object's memory as it stands, so it belongs with a module whose zone
        // has the same layout. Adding or reordering members of zone changes what a stored state
        // means.
        return py::bytes(reinterpret_cast<const char*>(zone_.get()), sizeof(zone));
    }
    void set_state(const py::bytes& bytes) {
        std::string_view data = bytes;
        // The length is compared before anything is written, so a state of another size raises
        // ValueError and leaves the zone as it was.
        if (data.size() != sizeof(zone)) throw py::value_error("not a ztime zone's state");
        std::memcpy(static_cast<void*>(zone_.get()), data.data(), sizeof(zone));
    }

    const zone& value() const { return *zone_; }

private:
    std::unique_ptr<zone> zone_;
};

// Describes a numpy array without copying it: the result points into the array's storage, so the
// array must outlive it. The layout number is the enumerator's position in instant_layout (0 for
// seconds_u32, 1 for seconds_i64, 2 for ticks), so reordering that enum changes what callers ask
// for.
instant_column column_of(const py::array& values, int layout, std::int64_t ticks_per_second) {
    if (values.ndim() != 1) throw py::value_error("a column has one dimension");
    instant_column in;
    in.data = static_cast<const char*>(values.data());
    // numpy's strides are in bytes and may be of either sign: every second element of a uint32
    // array gives 8, and a reversed int64 array gives -8 with data at its last stored element.
    in.stride = values.strides(0);
    in.count = std::size_t(values.shape(0));
    in.layout = instant_layout(layout);
    in.ticks_per_second = ticks_per_second;
    // int64 and datetime64 elements are both 8 bytes wide, so it is the layout argument, not the
    // width, that tells seconds from ticks.
    std::size_t width = in.layout == instant_layout::seconds_u32 ? 4 : 8;
    if (std::size_t(values.itemsize()) != width) throw py::value_error("column of another width");
    return in;
}

// Unlike an input, an output must be contiguous, because the loops receive a bare pointer and step
// by sizeof(T). For ten int64 results the array needs shape (10,), itemsize 8 and stride 8. The
// name in what goes into the error text.
template <class T>
T* out_of(py::array& out, std::size_t count, const char* what) {
    if (out.ndim() != 1 || std::size_t(out.shape(0)) != count ||
        std::size_t(out.itemsize()) != sizeof(T) || out.strides(0) != py::ssize_t(sizeof(T)) ||
        !out.writeable()) {
        throw py::value_error(std::string("the output column ") + what + " does not fit");
    }
    return static_cast<T*>(out.mutable_data());
}

// A null result is meaningful: without a mask the column call stops at the first element that has
// no answer, and with one it marks the element and goes on.
std::uint8_t* mask_of(std::optional<py::array>& mask, std::size_t count) {
    return mask ? out_of<std::uint8_t>(*mask, count, "mask") : nullptr;
}

// The fault goes out as its position in element_fault, 0 meaning none. The position is 0 by
// default too, so it says something only when the fault is not 0.
py::tuple result_of(const column_outcome& outcome) {
    return py::make_tuple(int(outcome.fault), outcome.position);
}

}  // namespace

}  // namespace ztime::python

// The column methods follow one order: describe the input, check the outputs against its count,
// take raw pointers, then release the lock for the loop. Everything that touches a Python object
// or may raise a Python error stays outside the unlocked block, whose end takes the lock back
// before the result tuple is built.
PYBIND11_MODULE(_ztime, module) {
    using namespace ztime::python;
    module.doc() = "ztime's engine for the ztime package: zone values and column loops.";
    module.attr("version") = ZTIME_VERSION_STRING;

    py::class_<py_zone>(module, "ZoneValue")
        .def(py::init<>())
        .def("load", &py_zone::load, py::arg("value").none(true))
        .def("load_file", &py_zone::load_file, py::arg("name").none(true),
             py::arg("directory").none(true))
        .def("load_tz_string", &py_zone::load_tz_string)
        .def("load_image", &py_zone::load_image)
        .def("load_embedded", &py_zone::load_embedded)
        .def_property_readonly("name", &py_zone::name)
        .def("transitions", &py_zone::transitions)
        .def("state", &py_zone::state)
        .def("set_state", &py_zone::set_state)
        .def(
            "to_fields",
            [](const py_zone& zone, const py::array& values, int layout, std::int64_t ticks,
               py::array out, std::optional<py::array> subsecond, std::optional<py::array> mask) {
                instant_column in = column_of(values, layout, ticks);
                // The element size must equal sizeof(local_fields), which Python can read as
                // LOCAL_FIELDS_SIZE when it builds the dtype.
                auto* results = out_of<ztime::local_fields>(out, in.count, "fields");
                std::int64_t* below =
                    subsecond ? out_of<std::int64_t>(*subsecond, in.count, "subsecond") : nullptr;
                std::uint8_t* marks = mask_of(mask, in.count);
                column_outcome outcome;
                {
                    py::gil_scoped_release unlocked;
                    outcome = column_to_fields(zone.value(), in, results, below, marks);
                }
                return result_of(outcome);
            })
        .def("to_wall",
             [](const py_zone& zone, const py::array& values, int layout, std::int64_t ticks,
                py::array out, std::optional<py::array> mask) {
                 instant_column in = column_of(values, layout, ticks);
                 // The output counts in the input's unit. With 1000 ticks a second and an offset
                 // of 3600, the input 5250 is second 5 and 250 ticks, and gives (5 + 3600) * 1000
                 // + 250 = 3605250.
                 auto* wall = out_of<std::int64_t>(out, in.count, "wall");
                 std::uint8_t* marks = mask_of(mask, in.count);
                 column_outcome outcome;
                 {
                     py::gil_scoped_release unlocked;
                     outcome = column_to_wall(zone.value(), in, wall, marks);
                 }
                 return result_of(outcome);
             })
        .def("format_bytes",
             [](const py_zone& zone, const std::string& format, const py::array& values,
                int layout, std::int64_t ticks, py::array out, std::optional<py::array> mask) {
                 instant_column in = column_of(values, layout, ticks);
                 // out_of cannot serve here, as the element size is the caller's choice and not
                 // that of a C++ type. The itemsize becomes the slot size: a dtype of S20 gives 20
                 // bytes a text.
                 if (out.ndim() != 1 || std::size_t(out.shape(0)) != in.count ||
                     out.strides(0) != out.itemsize() || !out.writeable()) {
                     throw py::value_error("the output column does not fit");
                 }
                 std::size_t stride = std::size_t(out.itemsize());
                 char* slots = static_cast<char*>(out.mutable_data());
                 std::uint8_t* marks = mask_of(mask, in.count);
                 bool wider = false;
                 column_outcome outcome;
                 {
                     py::gil_scoped_release unlocked;
                     // The format is a std::string that pybind11 has already copied out of the
                     // Python object, so it can be read with the lock released.
                     outcome = column_format(zone.value(), format.c_str(), in, slots, stride,
                                             &wider, marks);
                 }
                 return py::make_tuple(int(outcome.fault), outcome.position, wider);
             })
        .def("format_str",
             [](const py_zone& zone, const std::string& format, const py::array& values,
                int layout, std::int64_t ticks, py::array out, std::optional<py::array> mask) {
                 instant_column in = column_of(values, layout, ticks);
                 // numpy's str dtype stores four bytes a code point, so the itemsize must divide
                 // by 4: U20 has an itemsize of 80 and a width of 20.
                 if (out.ndim() != 1 || std::size_t(out.shape(0)) != in.count ||
                     out.strides(0) != out.itemsize() || out.itemsize() % 4 != 0 ||
                     !out.writeable()) {
                     throw py::value_error("the output column does not fit");
                 }
                 std::size_t width = std::size_t(out.itemsize()) / 4;
                 auto* slots = static_cast<std::uint32_t*>(out.mutable_data());
                 std::uint8_t* marks = mask_of(mask, in.count);
                 bool wider = false;
                 // Bytes are widened one by one, so a UTF-8 letter such as C3 A9 would come out as
                 // two code points. This flag tells the caller that the column holds such text and
                 // is not to be used as it is.
                 bool high = false;
                 column_outcome outcome;
                 {
                     py::gil_scoped_release unlocked;
                     outcome = column_format_ucs4(zone.value(), format.c_str(), in, slots, width,
                                                  &wider, &high, marks);
                 }
                 return py::make_tuple(int(outcome.fault), outcome.position, wider, high);
             })
        .def("format_objects",
             [](const py_zone& zone, const std::string& format, const py::array& values,
                int layout, std::int64_t ticks, std::size_t width, py::array out,
                std::optional<py::array> mask) {
                 // pandas keeps text as Python objects: each is made here,
                 // straight from the formatted bytes, a chunk at a time
                 // (formatted with the lock released, made with it held).
                 instant_column in = column_of(values, layout, ticks);
                 if (out.ndim() != 1 || std::size_t(out.shape(0)) != in.count ||
                     out.dtype().kind() != 'O' || out.strides(0) != sizeof(PyObject*)) {
                     throw py::value_error("the output column does not fit");
                 }
                 auto** objects = static_cast<PyObject**>(out.mutable_data());
                 std::uint8_t* marks = mask_of(mask, in.count);
                 // One byte more than the width leaves room for the NUL that ends a text of full
                 // width, which strlen looks for below.
                 const std::size_t stride = width + 1;
                 const std::size_t chunk = 16384;
                 // One buffer serves all the chunks. For 40000 elements of width 19 it holds 16384
                 // * 20 = 327680 bytes and is filled for 16384, 16384 and 7232 elements. An empty
                 // column skips the loop and returns no fault.
                 std::vector<char> text(std::min(in.count, chunk) * stride);
                 bool wider = false;
                 column_outcome outcome;
                 for (std::size_t start = 0; start < in.count; start += chunk) {
                     std::size_t count = std::min(chunk, in.count - start);
                     instant_column part = in;
                     // The cast keeps the product signed; multiplied as size_t, a negative stride
                     // would turn into a huge positive one.
                     part.data = in.data + std::ptrdiff_t(start) * in.stride;
                     part.count = count;
                     bool part_wider = false;
                     {
                         py::gil_scoped_release unlocked;
                         // column_format expects zeroed slots, and from the second chunk on the
                         // buffer still holds the previous texts. Without this, "2024" written
                         // over "12:30:45" could read back as "20240:45".
                         std::memset(text.data(), 0, count * stride);
                         outcome = column_format(zone.value(), format.c_str(), part, text.data(),
                                                 stride, &part_wider,
                                                 marks != nullptr ? marks + start : nullptr);
                     }
                     if (outcome.fault != element_fault::none) {
                         // The position counts from the start of the chunk: element 100 of the
                         // second chunk is 16384 + 100 = 16484 in the column. The objects made for
                         // earlier chunks stay in the output, and none are made for this one.
                         outcome.position += start;
                         break;
                     }
                     // Each chunk reports for itself, so the answers are joined; otherwise a later
                     // chunk that fits would hide an earlier one that did not.
                     wider = wider || part_wider;
                     // Python objects are made from here on, which needs the lock that the end of
                     // the block above took back. A masked element gets a str as well, from
                     // whatever its slot holds.
                     for (std::size_t k = 0; k < count; ++k) {
                         const char* slot = text.data() + k * stride;
                         std::size_t length = std::strlen(slot);
                         unsigned char high = 0;
                         // Joining the bytes with OR leaves bit 7 set exactly when some byte is
                         // above 127, so one test after the loop decides for the whole text.
                         for (std::size_t c = 0; c < length; ++c) high |= std::uint8_t(slot[c]);
                         PyObject* made;
                         if ((high & 0x80) == 0) {
                             // ASCII, the common case: a compact str, its bytes copied.
                             made = PyUnicode_New(Py_ssize_t(length), 127);
                             // A maximum character of 127 gives a str with one byte a character,
                             // so length bytes fill it; PyUnicode_New has already put the closing
                             // NUL in place.
                             if (made != nullptr) std::memcpy(PyUnicode_DATA(made), slot, length);
                         } else {
                             // With "replace", bytes that are not valid UTF-8 become U+FFFD and do
                             // not fail the call.
                             made = PyUnicode_DecodeUTF8(slot, Py_ssize_t(length), "replace");
                         }
                         // A null here means that Python has its error set already, and the
                         // exception carries that error to the caller. Objects already placed
                         // belong to the array.
                         if (made == nullptr) throw py::error_already_set();
                         // The array takes over the new reference, so there is no incref, and the
                         // reference it held before is given up. An entry of an object array may
                         // be null, hence the X form.
                         PyObject*& place = objects[start + k];
                         Py_XDECREF(place);
                         place = made;
                     }
                 }
                 return py::make_tuple(int(outcome.fault), outcome.position, wider);
             })
        .def("to_instant",
             [](const py_zone& zone, const py::array& values, int layout, std::int64_t ticks,
                int choice, py::array out, std::optional<py::array> mask) {
                 instant_column in = column_of(values, layout, ticks);
                 auto* instants = out_of<std::int64_t>(out, in.count, "instants");
                 std::uint8_t* marks = mask_of(mask, in.count);
                 column_outcome outcome;
                 {
                     py::gil_scoped_release unlocked;
                     // The number is a position in back_choice: 0 compatible, 1 earlier, 2 later,
                     // 3 raise, 4 not_a_time. Python's side must keep to that order, here and in
                     // fields_to_instant.
                     outcome = column_to_instant(zone.value(), in, back_choice(choice), instants,
                                                 marks);
                 }
                 return result_of(outcome);
             })
        .def("fields_to_instant",
             [](const py_zone& zone, py::array_t<std::int64_t, py::array::c_style> year,
                py::array_t<std::int64_t, py::array::c_style> month,
                py::array_t<std::int64_t, py::array::c_style> day,
                py::array_t<std::int64_t, py::array::c_style> hour,
                py::array_t<std::int64_t, py::array::c_style> minute,
                py::array_t<std::int64_t, py::array::c_style> second,
                std::optional<py::array_t<std::int64_t, py::array::c_style>> subsecond,
                std::int64_t ticks, int choice, py::array out, std::optional<py::array> mask) {
                 // The array_t parameters make pybind11 hand over contiguous int64 data,
                 // converting an argument of another type or order where it can. That is why
                 // field_columns has no strides. The parameters own any converted copy, so the
                 // pointers below hold until the call returns.
                 field_columns in;
                 in.count = std::size_t(year.size());
                 // The year column sets the count, and the loop indexes the other columns by it,
                 // so a shorter one would be read past its end.
                 for (const auto* column : {&month, &day, &hour, &minute, &second}) {
                     if (std::size_t(column->size()) != in.count) {
                         throw py::value_error("the field columns differ in length");
                     }
                 }
                 if (subsecond && std::size_t(subsecond->size()) != in.count) {
                     throw py::value_error("the field columns differ in length");
                 }
                 in.year = year.data();
                 in.month = month.data();
                 in.day = day.data();
                 in.hour = hour.data();
                 in.minute = minute.data();
                 in.second = second.data();
                 in.subsecond = subsecond ? subsecond->data() : nullptr;
                 in.ticks_per_second = ticks;
                 auto* instants = out_of<std::int64_t>(out, in.count, "instants");
                 std::uint8_t* marks = mask_of(mask, in.count);
                 column_outcome outcome;
                 {
                     py::gil_scoped_release unlocked;
                     outcome = fields_to_instant(zone.value(), in, back_choice(choice), instants,
                                                 marks);
                 }
                 return result_of(outcome);
             });

    module.def("embedded_zone_names", [] {
        py::list names;
        for (const char* name : ztime::embedded_zone_names()) names.append(py::str(name));
        return names;
    });
    module.def("embedded_zone_version", [] { return std::string(ztime::embedded_zone_version()); });
    module.def("local_zone_name", [] {
        char name[ztime::ZONE_PATH_SIZE];
        std::size_t length = ztime::local_zone_name(name, sizeof name);
        // A length that reaches the buffer's size means the name did not fit, and the caller then
        // gets an empty string, not a cut name.
        return length < sizeof name ? std::string(name, length) : std::string();
    });
    module.attr("LOCAL_FIELDS_SIZE") = sizeof(ztime::local_fields);
}
