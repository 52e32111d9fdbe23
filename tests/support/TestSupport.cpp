// Shared test support; the harness lands here.
namespace testsupport {}
