// Linked into every test program: points the tests at the built tree unless the environment
// already does.
#include <cstdlib>

namespace {

const bool kEnvironmentSet = [] {
  ::setenv("WARDROBE_BIN_DIR", WARDROBE_TEST_BIN_DIR, 0);
  ::setenv("WARDROBE_ASSET_DIR", WARDROBE_TEST_ASSET_DIR, 0);
  ::setenv("WARDROBE_SOURCE_DIR", WARDROBE_TEST_SOURCE_DIR, 0);
  return true;
}();

}  // namespace
