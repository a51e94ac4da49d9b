// Components that show something a test or the harness may check (a label's text, a field's
// value) describe it through this interface; the harness's tree dump includes it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Inspectable {
 public:
  virtual ~Inspectable() = default;
  // Adds keys to the node's entry in a dump ("text" for what a label shows).
  virtual void inspect(nlohmann::json& out) const = 0;
};

}  // namespace engine
