#pragma once

// Included into every test file by the build. The folder of the tests' data (tests/data) is asked
// of one support file at run time: an absolute path in every test file's flags or text would keep a
// clone in another folder from reusing the compiler cache.

namespace zqtest {
const char* DataDir();
} // namespace zqtest

#define ZQ_TEST_DATA_DIR (::zqtest::DataDir())
