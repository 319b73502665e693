#pragma once

#include <exception>
#include <string>

namespace Engine {

// The failure kinds of the game and the framework. what() is exactly the
// message the throwing code gives; ToString() adds the kind for the log.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : _message(std::move(message)) {}

    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& Message() const noexcept { return _message; }
    virtual const char* KindName() const noexcept { return "Exception"; }
    std::string ToString() const;

private:
    std::string _message;
};

#define ENGINE_EXCEPTION_KIND(Name, Base, DefaultMessage)                \
    class Name : public Base {                                           \
    public:                                                              \
        Name() : Base(DefaultMessage) {}                                 \
        explicit Name(std::string message) : Base(std::move(message)) {} \
        const char* KindName() const noexcept override { return #Name; } \
    }

ENGINE_EXCEPTION_KIND(NullReference, Exception, "A required value is missing.");
ENGINE_EXCEPTION_KIND(OperationCancelled, Exception, "The operation was cancelled.");
ENGINE_EXCEPTION_KIND(InvalidOperation, Exception, "Not possible in the present state.");
ENGINE_EXCEPTION_KIND(BadArgument, Exception, "An argument is not acceptable.");
ENGINE_EXCEPTION_KIND(ArgumentOutOfRange, BadArgument, "An argument is out of its range.");
ENGINE_EXCEPTION_KIND(IndexOutOfRange, Exception, "An index is out of range.");
ENGINE_EXCEPTION_KIND(InvalidCast, Exception, "The object is not of the kind asked for.");
ENGINE_EXCEPTION_KIND(KeyNotFound, Exception, "No entry has that key.");
ENGINE_EXCEPTION_KIND(NotImplemented, Exception, "This is not implemented.");
// Text that is not in the shape expected of it (JSON, asset files, saves).
ENGINE_EXCEPTION_KIND(BadFormat, Exception, "The text is not in the expected form.");
// Raised into flows whose wait can never finish (the scheduler or the
// completion source went away). A forgotten flow that ends this way is quiet.
ENGINE_EXCEPTION_KIND(FlowCancelled, OperationCancelled, "The flow was cancelled.");

#undef ENGINE_EXCEPTION_KIND

// The text form the log writes for any exception: "Kind: message".
std::string ExceptionText(const std::exception& e);

}  // namespace Engine
