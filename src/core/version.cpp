/*
 * Returns the version text exactly as the MEVRO_VERSION macro gives it.
 */
namespace mevro {
const char* versionText() { return MEVRO_VERSION; }
}
