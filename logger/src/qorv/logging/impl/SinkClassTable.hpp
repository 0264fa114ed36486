#pragma once

#include <memory>
#include <string>

#include "qorv/logging/impl/ConsoleMutex.hpp"
#include "qorv/logging/impl/ISink.hpp"
#include "qorv/logging/impl/SinkContext.hpp"

namespace qorv::logging::impl {

// Makes the sink of one configured class; an empty pointer for the null sink.
using SinkFactory = std::shared_ptr<ISink> (*)(SinkContext& context,
                                               const ConsoleMutexPtr& consoleMutex);

// The factory of a `class` attribute, nullptr for a class the configuration does not know.
SinkFactory findSinkFactory(const std::string& className);

}  // namespace qorv::logging::impl
