#pragma once

#include <istream>
#include <string>

#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/impl/ConsoleMutex.hpp"
#include "qorv/logging/impl/LoggerSettings.hpp"

namespace qorv::logging::impl {

// Used when no source yields a document, and instead of a document that breaks the rules.
constexpr const char* kDefaultConfiguration =
    "<qorv-logconf><sink name=\"console\" class=\"qorv.logging.ConsoleSink\"/><root "
    "level=\"INFO\"><sink ref=\"console\"/></root></qorv-logconf>";

// Host functions that fill a string with the configuration text or a UTF-8 file path.
using HostConfigurationFunction = void (*)(std::string*);

// Parses XML from a stream; a parse error is reported and gives none.
boost::optional<boost::property_tree::ptree> try_safe_load_xml(std::istream& in);

// The first document found, in this order: the host's qorv_logging_get_logconf, the host's
// qorv_logging_get_logconf_path, the file named by QORV_LOGGING_LOGCONF_PATH,
// "<executable>-qorv-logconf.xml", "qorv-logconf.xml" beside the executable, the default. A
// failing source is reported and skipped; a missing one is skipped silently.
boost::property_tree::ptree find_configuration();

// Settings from a document, or from the default when the document breaks the rules (reported).
LoggerSettings try_parse_configuration(const ConsoleMutexPtr& consoleMutex,
                                       const boost::property_tree::ptree& document);

// The process's configuration: find_configuration, then try_parse_configuration.
LoggerSettings loadLoggerSettings(const ConsoleMutexPtr& consoleMutex);

}  // namespace qorv::logging::impl
