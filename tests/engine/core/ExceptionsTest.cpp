#include "engine/core/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct KindCase {
    const char* kind;
    std::function<void()> raise;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.kind;
}

class FailureKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(FailureKinds, WhatIsTheFixedMessageAndTheBaseCatchesIt) {
    try {
        GetParam().raise();
        FAIL() << "nothing was thrown";
    } catch (const Engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Fixed message!");
        EXPECT_STREQ(e.KindName(), GetParam().kind);
        EXPECT_EQ(e.ToString(), std::string(GetParam().kind) + ": Fixed message!");
    }
}

#define KIND(Name)                                          \
    KindCase {                                              \
#Name, [] { throw Engine::Name("Fixed message!"); } \
    }

INSTANTIATE_TEST_SUITE_P(Exceptions, FailureKinds,
                         ::testing::Values(KIND(Exception), KIND(NullReferenceException),
                                           KIND(OperationCanceledException),
                                           KIND(InvalidOperationException), KIND(ArgumentException),
                                           KIND(ArgumentOutOfRangeException),
                                           KIND(IndexOutOfRangeException),
                                           KIND(InvalidCastException), KIND(KeyNotFoundException),
                                           KIND(NotImplementedException),
                                           KIND(TaskCanceledException)),
                         [](const auto& info) { return std::string(info.param.kind); });

#undef KIND

TEST(Exceptions, KindsCatchAsTheirFamily) {
    EXPECT_THROW(throw Engine::ArgumentOutOfRangeException("x"), Engine::ArgumentException);
    EXPECT_THROW(throw Engine::TaskCanceledException(), Engine::OperationCanceledException);
    EXPECT_THROW(throw Engine::NotImplementedException(), std::exception);
}

TEST(Exceptions, ExceptionTextNamesTheKind) {
    EXPECT_EQ(Engine::ExceptionText(Engine::OperationCanceledException("Insufficient funds")),
              "OperationCanceledException: Insufficient funds");
    EXPECT_EQ(Engine::ExceptionText(std::runtime_error("disk")), "std::exception: disk");
}

}  // namespace
