// The outcome of a call as text, so that a table of cases can name the error
// code each one expects.
#pragma once

#include <string>

#include "core/errors.hpp"

namespace ravelin_test {

// "ok", or the name of the error code that f throws.
template <typename F>
std::string outcome(F&& f) {
  try {
    f();
  } catch (const ravelin::RavelinError& e) {
    return ravelin::error_code_name(e.code());
  }
  return "ok";
}

}  // namespace ravelin_test
