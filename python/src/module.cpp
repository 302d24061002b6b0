// plume._plume: the repair facade behind a Python call.
//
// The module is the thin, fast half of the package: it takes the page as
// bytes and the settings already checked, runs the repair with the
// interpreter's lock released (each call has a Document of its own, so
// threads repair side by side), and hands back plain tuples. The Python half
// (plume/__init__.py) turns keyword options into settings, text into bytes
// and tuples into named records.
#include <plume/plume.h>
#include <plume/repair.h>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace py = pybind11;

namespace {

// Finding texts come from the page as well as from the catalogue; a byte
// sequence that is not UTF-8 (a raw-encoded page) must not turn a finished
// repair into an exception.
py::str Text(const std::string& s) {
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (o == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

// The level words, made once: a page can raise thousands of findings.
py::str LevelWord(int32_t level) {
    static const std::array<py::str*, 7> words = [] {
        std::array<py::str*, 7> w{};
        for (int32_t i = 0; i < 7; ++i) w[static_cast<size_t>(i)] = new py::str(plume::LevelName(i));
        return w;
    }();
    if (level >= 0 && level < 7) return *words[static_cast<size_t>(level)];
    return py::str(plume::LevelName(level));
}

py::tuple Outcome(const plume::RepairResult& r) {
    py::list findings(r.findings.size());
    size_t i = 0;
    for (const plume::Finding& f : r.findings) {
        findings[i++] = py::make_tuple(f.line, f.column, LevelWord(f.level), f.code, Text(f.message));
    }
    return py::make_tuple(py::bytes(r.output), std::move(findings), r.status);
}

}  // namespace

PYBIND11_MODULE(_plume, m) {
    m.doc() =
        "The compiled half of the plume package: repair of one page with settings\n"
        "already checked. Use the functions of the plume package itself.";

    py::class_<plume::Settings>(m, "Settings",
                                "Option settings by key, applied in the order given over the\n"
                                "library's defaults.")
        .def(py::init<>())
        .def(
            "set",
            [](plume::Settings& s, std::string_view key, std::string_view value) { return s.Set(key, value); },
            py::arg("key"), py::arg("value"),
            "Records KEY = VALUE; False when the key is unknown or the option refuses the value.")
        .def(
            "entries", [](const plume::Settings& s) { return s.Entries(); },
            "The settings recorded, as (key, value) pairs in order.");

    m.def(
        "is_option", [](const std::string& key) { return plume::OptionIdForKey(key.c_str()) < plume::N_PLUME_OPTIONS; },
        py::arg("key"), "True when KEY (hyphenated, as in configuration files) names an option.");

    m.def(
        "repair",
        [](const py::bytes& page, const plume::Settings& settings) {
            // A bytes object cannot change under us while the lock is released.
            char* data = nullptr;
            Py_ssize_t size = 0;
            if (PyBytes_AsStringAndSize(page.ptr(), &data, &size) != 0) throw py::error_already_set();
            plume::RepairResult r;
            {
                py::gil_scoped_release unlocked;
                r = plume::Repair(std::string_view(data, static_cast<size_t>(size)), settings);
            }
            return Outcome(r);
        },
        py::arg("page"), py::arg("settings"),
        "Repairs PAGE (bytes) with SETTINGS; answers (output bytes, [(line, column,\n"
        "level, code, message), ...], status).");

    m.def(
        "repair_file",
        [](const py::bytes& fsPath, const plume::Settings& settings) {
            // The path comes encoded for the file system (os.fsencode), so a
            // name that is not UTF-8 still reaches the file.
            const std::string path = fsPath;
            plume::RepairResult r;
            {
                py::gil_scoped_release unlocked;
                r = plume::RepairFile(path, settings);
            }
            return Outcome(r);
        },
        py::arg("path"), py::arg("settings"),
        "Repairs the file at PATH (bytes, as os.fsencode gives it) with SETTINGS; answers as repair().");
}
