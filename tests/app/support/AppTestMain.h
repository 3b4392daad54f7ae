// The registry behind the shared main of the application's Qt Test executables: each test
// file registers its class with VANTOREL_APP_TEST, and the main runs the class named by
// "--test-class" (or every class) after preparing a private, offscreen environment.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace vantorel::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
bool registerTestClass(const std::string& name, TestFactory factory);

} // namespace vantorel::test

#define VANTOREL_APP_TEST(ClassName)                                                               \
    namespace {                                                                                    \
    const bool ClassName##Registered = ::vantorel::test::registerTestClass(                        \
        #ClassName, [] { return std::unique_ptr<QObject>(new ClassName); });                      \
    }
