/*
 * Maps the class name of a configured sink to a plain function that builds it. A lookup returns
 * the function pointer, and the caller then runs it with a context and the console mutex. The
 * stream sinks use both, while the other entries ignore the mutex.
 */
#include "qorv/logging/impl/SinkClassTable.hpp"

#include <unordered_map>

#include "qorv/logging/impl/AsyncSink.hpp"
#include "qorv/logging/impl/ConsoleSinks.hpp"
#include "qorv/logging/impl/RollingFileSink.hpp"

namespace qorv::logging::impl {

namespace {

template <class Sink>
std::shared_ptr<ISink> makeStreamSink(SinkContext& context, const ConsoleMutexPtr& consoleMutex) {
    return std::make_shared<Sink>(consoleMutex, context.element());
}

}  // namespace

SinkFactory findSinkFactory(const std::string& className) {
    // Built once, on the first call. The lambdas capture nothing, which is what lets them convert
    // to the SinkFactory pointer type.
    static const std::unordered_map<std::string, SinkFactory> kTable = {
        {"qorv.logging.NullSink",
         [](SinkContext&, const ConsoleMutexPtr&) { return std::shared_ptr<ISink>(); }},
        {"qorv.logging.ConsoleSink", &makeStreamSink<ConsoleSink>},
        {"qorv.logging.StdOutSink", &makeStreamSink<StdOutSink>},
        {"qorv.logging.StdErrSink", &makeStreamSink<StdErrSink>},
        {"qorv.logging.DebugOutputSink",
         [](SinkContext&, const ConsoleMutexPtr&) -> std::shared_ptr<ISink> {
             return std::make_shared<DebugOutputSink>();
         }},
        {"qorv.logging.RollingFileSink",
         [](SinkContext& context, const ConsoleMutexPtr&) -> std::shared_ptr<ISink> {
             return std::make_shared<RollingFileSink>(context.element());
         }},
        {"qorv.logging.AsyncSink",
         [](SinkContext& context, const ConsoleMutexPtr&) -> std::shared_ptr<ISink> {
             return std::make_shared<AsyncSink>(context);
         }},
    };
    const auto found = kTable.find(className);
    // Null here means an unknown class, whereas the null sink has a real factory that returns an
    // empty pointer, so a caller has to test the two results separately.
    return found == kTable.end() ? nullptr : found->second;
}

}  // namespace qorv::logging::impl
