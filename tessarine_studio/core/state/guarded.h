#pragma once

// Nothing may escape a slot, timer, event handler or fire-and-forget coroutine: an exception
// there would end the program. These helpers are the one place that catches such failures and
// prints them as "<Class>: <error>", with the full error; screens get errorText's plain sentence.

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace tessarine_studio {

// The text of a caught failure as an author reads it: a plain sentence for a failed call (the
// server's own words where it gave some), what() for the studio's own failures. The full error
// goes to the log.
QString errorText(const std::exception_ptr& error);

// Prints "<owner>: <error>" as a warning.
void reportError(const QString& owner, const std::exception_ptr& error);

// Runs the callable; a failure is printed as "<owner>: <error>" and, when given, handed to
// onError (for screens that must show the message). Returns whether the callable succeeded.
bool runGuarded(const QString& owner, const std::function<void()>& body,
                const std::function<void(const QString&)>& onError = {});

// Starts a coroutine that nobody awaits. Its failure is printed as "<owner>: <error>" and,
// when given, handed to onError. The coroutine runs on by itself; code inside it that belongs
// to an object must check that the object still exists after every co_await.
void launch(const QString& owner, QCoro::Task<void>&& task, std::function<void(const QString&)> onError = {});

}  // namespace tessarine_studio
