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

ENGINE_EXCEPTION_KIND(NullReferenceException, Exception,
                      "Object reference not set to an instance of an object.");
ENGINE_EXCEPTION_KIND(OperationCanceledException, Exception, "The operation was canceled.");
ENGINE_EXCEPTION_KIND(InvalidOperationException, Exception,
                      "Operation is not valid due to the current state of the object.");
ENGINE_EXCEPTION_KIND(ArgumentException, Exception,
                      "Value does not fall within the expected range.");
ENGINE_EXCEPTION_KIND(ArgumentOutOfRangeException, ArgumentException,
                      "Specified argument was out of the range of valid values.");
ENGINE_EXCEPTION_KIND(IndexOutOfRangeException, Exception,
                      "Index was outside the bounds of the array.");
ENGINE_EXCEPTION_KIND(InvalidCastException, Exception, "Specified cast is not valid.");
ENGINE_EXCEPTION_KIND(KeyNotFoundException, Exception,
                      "The given key was not present in the dictionary.");
ENGINE_EXCEPTION_KIND(NotImplementedException, Exception,
                      "The method or operation is not implemented.");
// Text that is not in the shape expected of it (JSON, asset files, saves).
ENGINE_EXCEPTION_KIND(FormatException, Exception, "The input is not in a correct format.");
// Raised into flows whose wait can never finish (the scheduler or the
// completion source went away). A forgotten flow that ends this way is quiet.
ENGINE_EXCEPTION_KIND(TaskCanceledException, OperationCanceledException, "A task was canceled.");

#undef ENGINE_EXCEPTION_KIND

// The text form the log writes for any exception: "Kind: message".
std::string ExceptionText(const std::exception& e);

}  // namespace Engine
