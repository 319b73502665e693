/*
 * Checks the engine's exception types mainly through a table: each row pairs a kind's name with a
 * lambda that throws it, and one parameterised test catches every row through the
 * Engine::Exception base and compares message, name and combined text. Two plain tests then cover
 * which kinds are caught as a broader kind and how ExceptionText renders engine and standard
 * exceptions.
 */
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

// GoogleTest finds this by argument-dependent lookup and shows the kind when a case fails; a
// std::function member would otherwise leave it printing raw bytes.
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

// The name is stringised and also picks the type to throw, so KIND(BadArgument) expects
// "BadArgument: Fixed message!" and the two cannot drift apart.
#define KIND(Name)                                          \
    KindCase {                                              \
#Name, [] { throw Engine::Name("Fixed message!"); } \
    }

INSTANTIATE_TEST_SUITE_P(Exceptions, FailureKinds,
                         ::testing::Values(KIND(Exception), KIND(NullReference),
                                           KIND(OperationCancelled), KIND(InvalidOperation),
                                           KIND(BadArgument), KIND(ArgumentOutOfRange),
                                           KIND(IndexOutOfRange), KIND(InvalidCast),
                                           KIND(KeyNotFound), KIND(NotImplemented),
                                           KIND(FlowCancelled)),
                         [](const auto& info) { return std::string(info.param.kind); });

#undef KIND

TEST(Exceptions, KindsCatchAsTheirFamily) {
    EXPECT_THROW(throw Engine::ArgumentOutOfRange("x"), Engine::BadArgument);
    EXPECT_THROW(throw Engine::FlowCancelled(), Engine::OperationCancelled);
    EXPECT_THROW(throw Engine::NotImplemented(), std::exception);
}

TEST(Exceptions, ExceptionTextNamesTheKind) {
    // An engine exception is prefixed with its own kind, a standard one with plain
    // "std::exception" rather than its real type.
    EXPECT_EQ(Engine::ExceptionText(Engine::OperationCancelled("Insufficient funds")),
              "OperationCancelled: Insufficient funds");
    EXPECT_EQ(Engine::ExceptionText(std::runtime_error("disk")), "std::exception: disk");
}

}  // namespace
