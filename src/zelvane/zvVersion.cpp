/*
 * Gives callers the framework's version string, taken from the ZV_VERSION macro.
 */
namespace zv {
const char* version() { return ZV_VERSION; }
}
