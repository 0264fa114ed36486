/*
 * Turns a configuration tree into levels and sinks in one pass over its elements, in document
 * order. Sink elements are only recorded; root and logger elements then pull them in by name, and
 * the first reference constructs the sink. Later references get the same object, so loggers share
 * it, and a sink without references is not constructed. Broken rules raise out of the constructor,
 * so no half-built settings object remains. After that, lookup() only reads the finished tables.
 */
#include "qorv/logging/impl/LoggerSettings.hpp"

#include <map>
#include <stdexcept>

#include <boost/regex.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/impl/LevelTranslator.hpp"
#include "qorv/logging/impl/SinkClassTable.hpp"
#include "qorv/logging/impl/SinkContext.hpp"

namespace qorv::logging::impl {

namespace {

using boost::property_tree::ptree;

[[noreturn]] void raiseRule(const std::string& message) {
    QORV_RAISE_LOCATED(std::runtime_error(message));
}

std::string unknownReference(const std::string& name) {
    return "Unknown <sink> reference '" + name + "'";
}

// An optional `level` attribute: absent gives the fallback, any text but a level name raises.
Level::type optionalLevel(const ptree& element, Level::type fallback) {
    const auto attribute = element.get_child_optional("<xmlattr>.level");
    return attribute ? attribute->get_value<Level::type>(LevelTranslator()) : fallback;
}

}  // namespace

// One parse: the table of defined sinks, which are made on their first reference.
class LoggerSettings::Builder {
  public:
    explicit Builder(LoggerSettings& settings) : settings_(settings) {}

    void build(const ptree& document);

  private:
    // A defined sink and how far its construction has come. The element pointer refers into the
    // document given to build(), so an entry must not outlive that tree; the builder is a
    // temporary inside the LoggerSettings constructor, which guarantees this.
    struct SinkEntry {
        std::string className;
        const ptree* element;
        SinkInfo info;
        bool created = false;
        bool inConstruction = false;
    };

    // Lets a factory ask for other sinks while it builds its own. The request goes back to make(),
    // which constructs the target first if needed, so construction can recurse.
    class MapSinkContext final : public SinkContext {
      public:
        MapSinkContext(const ptree& element, Builder& builder)
            : SinkContext(element), builder_(builder) {}
        SinkInfo get_sink_info(const std::string& name) override { return builder_.make(name); }

      private:
        Builder& builder_;
    };

    SinkInfo make(const std::string& name);
    void defineSink(const ptree& element);
    // The <sink ref> children of a root or logger element; false when there is none.
    bool collectSinks(const ptree& element, std::vector<SinkInfo>& sinks, bool& nullSink);

    LoggerSettings& settings_;
    std::map<std::string, SinkEntry> sinks_;
};

SinkInfo LoggerSettings::Builder::make(const std::string& name) {
    const auto found = sinks_.find(name);
    if (found == sinks_.end()) {
        raiseRule(unknownReference(name));
    }
    // This reference stays valid during nested make() calls: they only look entries up, and map
    // nodes do not move.
    SinkEntry& entry = found->second;
    // The flag decides, not the pointer, because an empty pointer is a valid result: the null
    // sink.
    if (entry.created) {
        return entry.info;
    }
    // Asynchronous sinks build their targets while they are built themselves; meeting a sink
    // that is still under construction means the references run in a circle.
    if (entry.inConstruction) {
        raiseRule("Cyclic <sink> reference to sink '" + name + "'");
    }
    // Set before the factory runs, since the factory may re-enter make(). If A refers to B and B
    // to A, the second make("A") finds the flag still set and raises.
    entry.inConstruction = true;
    MapSinkContext context(*entry.element, *this);
    entry.info.sink = findSinkFactory(entry.className)(context, settings_.consoleMutex_);
    entry.inConstruction = false;
    entry.created = true;
    return entry.info;
}

// Checks and records one sink without building it. The order of the checks decides which error is
// raised when several apply: name, level, duplicate, class.
void LoggerSettings::Builder::defineSink(const ptree& element) {
    // regex_match has to cover the whole name, so an empty name or one with a blank is refused.
    static const boost::regex kSinkNameRule("[A-Za-z:.\\-_0-9]+");
    const std::string name = element.get<std::string>("<xmlattr>.name");
    if (!boost::regex_match(name, kSinkNameRule)) {
        raiseRule("Invalid sink name provided: '" + name + "'");
    }
    const Level::type level = optionalLevel(element, Level::TRACE);
    if (sinks_.count(name) != 0) {
        raiseRule("<sink> element with duplicate name '" + name + "' found");
    }
    const std::string className = element.get<std::string>("<xmlattr>.class");
    // Checked at definition time, so a wrong class is raised even for a sink that is not
    // referenced, and make() can call the factory without a null test.
    if (findSinkFactory(className) == nullptr) {
        raiseRule("<sink> element with unknown class attribute '" + className + "'");
    }
    SinkEntry entry{className, &element, SinkInfo{nullptr, level}};
    sinks_.emplace(name, std::move(entry));
}

// A null sink counts as a reference but is not stored. The result can therefore be true while the
// list stays empty, with nullSink set.
bool LoggerSettings::Builder::collectSinks(const ptree& element, std::vector<SinkInfo>& sinks,
                                           bool& nullSink) {
    bool any = false;
    for (const auto& [tag, child] : element) {
        if (tag != "sink") {
            continue;
        }
        any = true;
        SinkInfo info = make(child.get<std::string>("<xmlattr>.ref"));
        if (info.sink) {
            sinks.push_back(std::move(info));
        } else {
            nullSink = true;
        }
    }
    return any;
}

void LoggerSettings::Builder::build(const ptree& document) {
    bool sinkSeen = false;
    bool rootSeen = false;
    for (const auto& [tag, element] : document.get_child("qorv-logconf")) {
        if (tag == "sink") {
            // With no sink allowed after the root, the table is complete before the first make()
            // call. An asynchronous sink may therefore refer to one defined further down.
            if (rootSeen) {
                raiseRule("<root> element before <sink> element");
            }
            defineSink(element);
            sinkSeen = true;
        } else if (tag == "root") {
            if (rootSeen) {
                raiseRule("Duplicate <root> element found");
            }
            if (!sinkSeen) {
                raiseRule("No <sink> element before <root> element");
            }
            settings_.rootLevel_ = element.get<Level::type>("<xmlattr>.level", LevelTranslator());
            bool nullSink = false;
            if (!collectSinks(element, settings_.rootSinks_, nullSink)) {
                raiseRule("No <sink> reference within <root> element");
            }
            rootSeen = true;
        } else if (tag == "logger") {
            if (!rootSeen) {
                raiseRule("No <root> element before <logger> element");
            }
            const std::string name = element.get<std::string>("<xmlattr>.name");
            if (settings_.loggers_.count(name) != 0) {
                raiseRule("<logger> element with duplicate name '" + name + "' found");
            }
            LoggerEntry entry;
            // A missing level comes from the root, not from a dotted parent: "a.b" without a level
            // ignores the level of "a". This needs rootLevel_ to be set already, hence the rule
            // that the root comes first.
            entry.level = optionalLevel(element, settings_.rootLevel_);
            // The result is ignored because a logger may have no references; lookup() then gives
            // it the root's sinks.
            collectSinks(element, entry.sinks, entry.referencesNullSink);
            settings_.loggers_.emplace(name, std::move(entry));
        }
    }
    if (!sinkSeen) {
        raiseRule("No <sink> element found");
    }
    if (!rootSeen) {
        raiseRule("No <root> element found");
    }
}

LoggerSettings::LoggerSettings(ConsoleMutexPtr consoleMutex, const ptree& document)
    : consoleMutex_(std::move(consoleMutex)) {
    loggers_.max_load_factor(1.0F);
    // Has to run after consoleMutex_ is set, because make() hands that mutex to the factories.
    Builder(*this).build(document);
}

// Cuts the name at its last dot until an entry matches: "a.b.c", then "a.b", then "a", and finally
// the root's values.
LoggerSettings::LoggerSetup LoggerSettings::lookup(const std::string& loggerName) const {
    const LoggerEntry* entry = nullptr;
    if (!loggers_.empty()) {
        std::string name = loggerName;
        for (;;) {
            const auto found = loggers_.find(name);
            if (found != loggers_.end()) {
                entry = &found->second;
                break;
            }
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos) {
                break;
            }
            name.resize(dot);
        }
    }
    if (entry == nullptr) {
        return {rootLevel_, rootSinks_};
    }
    // A logger's sinks replace the root's and are not added to them. A logger that refers only to
    // null sinks has its own empty list and stays silent instead of falling back to the root.
    const bool ownSinks = !entry->sinks.empty() || entry->referencesNullSink;
    return {entry->level, ownSinks ? entry->sinks : rootSinks_};
}

}  // namespace qorv::logging::impl
