/*
 * Finds the logging configuration as an XML tree and turns it into settings. Each source has a
 * function that yields a tree or none, and find_configuration() returns the first tree, ending
 * with the built-in text, whose parse failure terminates the process. A source therefore loses its
 * turn when its text is missing, empty, unreadable or not well-formed XML. The rules for the
 * content are applied only afterwards, in try_parse_configuration(), so a well-formed document
 * that breaks them leads straight to the default and not to the next source.
 */
#include "qorv/logging/impl/ConfigurationSearch.hpp"

#include <exception>
#include <fstream>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "qorv/logging/impl/StatusReporter.hpp"
#include "qorv/platform/Module.hpp"
#include "qorv/sys/Environment.hpp"
#include "qorv/sys/Folders.hpp"
#include "qorv/sys/NativeText.hpp"

namespace qorv::logging::impl {

namespace {

using boost::property_tree::ptree;
using OptionalTree = boost::optional<ptree>;

constexpr const char* kConfigurationFileName = "qorv-logconf.xml";

// A path text from a host function or the environment is UTF-8; file names are native text.
// Malformed UTF-8 raises (the caller reports it as a failure of that source).
std::string checkedPathText(const std::string& text) {
    return sys::utf8_to_native(text.c_str(), sys::NativeEncodingOption::FILE_APIS);
}

// A folder is not a configuration file: it counts as a file that cannot be opened (reading from
// an opened folder would only fail later, as a parse error).
bool openConfigurationFile(const std::string& path, std::ifstream& in) {
    boost::system::error_code error;
    // The error-code form does not raise. For a missing path it returns false, and the open below
    // then fails, so both cases end in the same result.
    if (boost::filesystem::is_directory(path, error)) {
        return false;
    }
    in.open(path);
    return in.is_open();
}

// Used for paths that somebody named explicitly, which is why a file that cannot be opened is
// reported here. A file that opens but does not parse also gives none, and the search goes on.
OptionalTree loadFile(const std::string& path, const std::string& cannotOpenMessage) {
    std::ifstream in;
    if (!openConfigurationFile(path, in)) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, cannotOpenMessage + path + "\n");
        return boost::none;
    }
    return try_safe_load_xml(in);
}

// The text a source yields; none when it yields nothing. `obtain` runs guarded: whatever it
// raises (the host function, a path that is not UTF-8) is reported under `failurePrefix`.
template <class Obtain>
boost::optional<std::string> guardedText(const char* failurePrefix, Obtain obtain) {
    std::string text;
    try {
        text = obtain();
    } catch (...) {
        QORV_LOGCONF_EXCEPTION(failurePrefix);
        return boost::none;
    }
    // An empty text counts as no answer and is not reported. This makes an unset environment
    // variable and one set to an empty value behave alike.
    if (text.empty()) {
        return boost::none;
    }
    return text;
}

// Turns the host's output parameter into a return value, so the call can be the guarded step of
// guardedText(). A function that leaves the string untouched yields an empty text.
std::string callHost(HostConfigurationFunction function) {
    std::string text;
    function(&text);
    return text;
}

OptionalTree try_safe_conf_xml_load(HostConfigurationFunction function) {
    // Null means the executable offers no such function, which is a normal case and is passed over
    // without a report.
    if (function == nullptr) {
        return boost::none;
    }
    const auto text =
        guardedText("qorv_logging_get_logconf failure", [function] { return callHost(function); });
    if (!text) {
        return boost::none;
    }
    std::istringstream in(*text);
    return try_safe_load_xml(in);
}

OptionalTree try_safe_conf_path_load(HostConfigurationFunction function) {
    if (function == nullptr) {
        return boost::none;
    }
    const auto path = guardedText("qorv_logging_get_logconf_path failure",
                                  [function] { return checkedPathText(callHost(function)); });
    if (!path) {
        return boost::none;
    }
    return loadFile(*path,
                    "qorv_logging_get_logconf_path returned a file path that cannot be opened: ");
}

OptionalTree try_safe_conf_path_env_load() {
    const auto path = guardedText("QORV_LOGGING_LOGCONF_PATH failure", [] {
        return checkedPathText(
            sys::utf8::getenvvar("QORV_LOGGING_LOGCONF_PATH").value_or(std::string()));
    });
    if (!path) {
        return boost::none;
    }
    return loadFile(*path,
                    "Environment variable QORV_LOGGING_LOGCONF_PATH returned a file path that "
                    "cannot be opened: ");
}

// A file beside the executable: silently skipped when missing or unreadable.
OptionalTree try_file_beside_executable(const boost::filesystem::path& path) {
    boost::system::error_code error;
    if (!sys::pathExists(path, error)) {
        return boost::none;
    }
    std::ifstream in;
    if (!openConfigurationFile(path.string(), in)) {
        return boost::none;
    }
    // Only opening problems are silent for these files; one that opens but is malformed is still
    // reported by the parser function.
    return try_safe_load_xml(in);
}

OptionalTree try_files_beside_executable() {
    boost::filesystem::path executable;
    try {
        executable = sys::executablePath();
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("qorv-logconf files beside the executable cannot be located");
        return boost::none;
    }
    // The file specific to this executable comes before the shared one. For /opt/app/tool the
    // candidates are /opt/app/tool-qorv-logconf.xml and then /opt/app/qorv-logconf.xml; the second
    // is also tried when the first does not parse.
    if (auto tree =
            try_file_beside_executable(executable.string() + "-" + kConfigurationFileName)) {
        return tree;
    }
    return try_file_beside_executable(executable.parent_path() / kConfigurationFileName);
}

// Never returns, so defaultConfiguration() may dereference its tree after the check.
[[noreturn]] void terminateWithoutDefault() {
    QORV_LOGCONF_STATUS(STATUS_ERROR,
                        "Default configuration could not be loaded - program terminate\n");
    std::terminate();
}

ptree defaultConfiguration() {
    std::istringstream in(kDefaultConfiguration);
    OptionalTree tree = try_safe_load_xml(in);
    if (!tree) {
        terminateWithoutDefault();
    }
    return std::move(*tree);
}

}  // namespace

OptionalTree try_safe_load_xml(std::istream& in) {
    // Everything raised while reading is caught, so callers only have to test for none and a bad
    // document cannot end the search.
    try {
        ptree tree;
        boost::property_tree::read_xml(in, tree);
        return tree;
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("qorv-logconf configuration could not be parsed");
        return boost::none;
    }
}

ptree find_configuration() {
    HostConfigurationFunction confFunction = nullptr;
    HostConfigurationFunction pathFunction = nullptr;
    // Without a module handle both function pointers stay null, so the two host sources are
    // skipped and the search effectively starts at the environment variable.
    if (platform::executableModule() == nullptr) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Could not acquire handle to executable\n");
        QORV_LOGCONF_STATUS(STATUS_ERROR,
                            "self_loader could not be initialized. Any attempts to load the "
                            "initializer functions \"qorv_logging_get_logconf\" or "
                            "\"qorv_logging_get_logconf_path\" will fail\n");
    } else {
        confFunction =
            platform::findExecutableFunction<void(std::string*)>("qorv_logging_get_logconf");
        pathFunction =
            platform::findExecutableFunction<void(std::string*)>("qorv_logging_get_logconf_path");
    }
    // The tree sits inside an optional while the function returns a plain tree, so it is moved out
    // explicitly to avoid copying the whole document.
    if (auto tree = try_safe_conf_xml_load(confFunction)) {
        return std::move(*tree);
    }
    if (auto tree = try_safe_conf_path_load(pathFunction)) {
        return std::move(*tree);
    }
    if (auto tree = try_safe_conf_path_env_load()) {
        return std::move(*tree);
    }
    if (auto tree = try_files_beside_executable()) {
        return std::move(*tree);
    }
    return defaultConfiguration();
}

LoggerSettings try_parse_configuration(const ConsoleMutexPtr& consoleMutex, const ptree& document) {
    // Building the settings is itself the rule check: whatever the constructor raises marks the
    // document as unusable.
    try {
        return LoggerSettings(consoleMutex, document);
    } catch (...) {
        QORV_LOGCONF_EXCEPTION(
            "XML analysis error: The resulting configuration is unusable - Falling back to default "
            "configuration");
    }
    // Stands outside the try block, so an exception raised while building the default settings
    // reaches the caller instead of causing another fallback.
    return LoggerSettings(consoleMutex, defaultConfiguration());
}

LoggerSettings loadLoggerSettings(const ConsoleMutexPtr& consoleMutex) {
    return try_parse_configuration(consoleMutex, find_configuration());
}

}  // namespace qorv::logging::impl
