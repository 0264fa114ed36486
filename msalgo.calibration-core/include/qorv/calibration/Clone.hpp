#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <boost/core/demangle.hpp>
#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// An independent copy of `object` as the interface T, made by its Clone. A copy of another type
// means a faulty Clone: the copy is destroyed and std::runtime_error names T. The result converts
// into a boost::shared_ptr where the caller keeps it.
template <class T>
std::unique_ptr<T> clone(const T& object) {
    std::unique_ptr<ICloneable> copy = static_cast<const ICloneable&>(object).Clone();
    T* typed = dynamic_cast<T*>(copy.get());
    if (typed == nullptr) {
        throw std::runtime_error("Clone() did not return an object of type " +
                                 boost::core::demangle(typeid(T).name()) +
                                 "; this means there's an error in the object's Clone() "
                                 "implementation.");
    }
    copy.release();
    return std::unique_ptr<T>(typed);
}

// As above for the object a shared pointer designates; an empty pointer is std::invalid_argument.
template <class T>
std::unique_ptr<T> clone(const boost::shared_ptr<T>& pointer) {
    if (!pointer) {
        throw std::invalid_argument("clone(boost::shared_ptr<T>) expects a non-null pointer");
    }
    return clone<T>(*pointer);
}

}  // namespace qorv::calibration
