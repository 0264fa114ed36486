#pragma once

#include <string>

#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging::impl {

// What a sink factory gets besides the console mutex: the sink's own <sink> element and a way
// to resolve (and build on first use) the other configured sinks it names. Only valid while the
// configuration is being built, on the thread that builds it.
class SinkContext {
  public:
    explicit SinkContext(const boost::property_tree::ptree& element) : element_(element) {}
    SinkContext(const SinkContext&) = delete;
    SinkContext& operator=(const SinkContext&) = delete;
    virtual ~SinkContext() = default;

    const boost::property_tree::ptree& element() const { return element_; }

    // The SinkInfo of the configured sink of that name, making the sink first when needed.
    // Raises "Unknown <sink> reference '<name>'" for a name the configuration does not define.
    virtual SinkInfo get_sink_info(const std::string& name) = 0;

  private:
    const boost::property_tree::ptree& element_;
};

}  // namespace qorv::logging::impl
