// Shared test helpers live beside this file; this one keeps the library non-empty.
namespace testsupport {
int Anchor() { return 0; }
}
