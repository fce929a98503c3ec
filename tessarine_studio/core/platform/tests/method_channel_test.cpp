#include "core/platform/method_channel.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace tessarine_studio;

namespace {

const QString kChannel = QStringLiteral("com.tessarine.studio/test");

using tessarine_testing::drainEvents;

TEST(MethodChannel, PassesTheCallAndTheHandlersAnswerThrough) {
    struct Case {
        const char* name;
        MethodResult answer;
    };
    const Case cases[] = {
        {"success with a value", MethodResult::success(QVariant(42))},
        {"success with null", MethodResult::success()},
        {"error", MethodResult::error(QStringLiteral("INVALID_ARGS"), QStringLiteral("text required"), QVariant(7))},
        {"not implemented", MethodResult::notImplemented()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MethodChannelRegistry registry;
        MethodChannel channel(kChannel, registry);
        std::optional<MethodCall> seen;
        channel.setMethodCallHandler([&](const MethodCall& call) {
            seen = call;
            return c.answer;
        });
        const QVariantMap arguments{{QStringLiteral("word"), QStringLiteral("teh")}};
        const MethodResult result = channel.invokeMethodSync(QStringLiteral("ping"), arguments);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->method, QStringLiteral("ping"));
        EXPECT_EQ(seen->arguments, QVariant(arguments));
        EXPECT_EQ(result.kind(), c.answer.kind());
        EXPECT_EQ(result.value(), c.answer.value());
        EXPECT_EQ(result.errorCode(), c.answer.errorCode());
        EXPECT_EQ(result.errorMessage(), c.answer.errorMessage());
        EXPECT_EQ(result.errorDetails(), c.answer.errorDetails());
        EXPECT_FALSE(result.isMissingHandler());
    }
}

TEST(MethodChannel, ChannelWithoutHandlerAnswersMissingHandler) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    EXPECT_FALSE(registry.hasHandler(kChannel));

    const MethodResult result = channel.invokeMethodSync(QStringLiteral("isAvailable"));
    EXPECT_TRUE(result.isError());
    EXPECT_TRUE(result.isMissingHandler());
    EXPECT_EQ(result.errorCode(), MethodResult::missingHandlerCode());
    EXPECT_TRUE(result.errorMessage().contains(kChannel)) << result.errorMessage().toStdString();

    // Another channel's handler does not answer for it.
    registry.setHandler(QStringLiteral("other"), [](const MethodCall&) { return MethodResult::success(true); });
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("isAvailable")).isMissingHandler());
}

TEST(MethodChannel, EmptyHandlerDetachesAndANewOneReplacesTheOld) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    channel.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(1); });
    channel.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(2); });
    EXPECT_EQ(channel.invokeMethodSync(QStringLiteral("m")).value(), QVariant(2));

    channel.setMethodCallHandler({});
    EXPECT_FALSE(registry.hasHandler(kChannel));
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("m")).isMissingHandler());
}

TEST(MethodChannel, HandlerMayDetachItselfWhileAnswering) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    auto alive = std::make_shared<int>(5);
    channel.setMethodCallHandler([&channel, alive](const MethodCall&) {
        channel.setMethodCallHandler({});  // destroys the registry's copy of this handler
        return MethodResult::success(*alive);
    });
    EXPECT_EQ(channel.invokeMethodSync(QStringLiteral("m")).value(), QVariant(5));
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("m")).isMissingHandler());
}

TEST(MethodChannel, ExceptionsFromTheHandlerBecomeErrorAnswers) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString message;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("dictionary went away"); },
         QStringLiteral("dictionary went away")},
        {"anything else", [] { throw 17; }, QStringLiteral("Something unexpected went wrong.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MethodChannelRegistry registry;
        MethodChannel channel(kChannel, registry);
        channel.setMethodCallHandler([&](const MethodCall&) -> MethodResult {
            c.raise();
            return MethodResult::success();
        });
        MethodResult result;
        EXPECT_NO_THROW(result = channel.invokeMethodSync(QStringLiteral("check")));
        EXPECT_TRUE(result.isError());
        EXPECT_EQ(result.errorCode(), MethodResult::handlerFailedCode());
        EXPECT_EQ(result.errorMessage(), c.message);
    }
}

TEST(MethodChannel, CallbackAnswerArrivesOnALaterTurn) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    int calls = 0;
    channel.setMethodCallHandler([&](const MethodCall& call) {
        ++calls;
        return MethodResult::success(call.arguments);
    });

    QObject context;
    std::optional<MethodResult> answer;
    channel.invokeMethod(QStringLiteral("echo"), QVariant(QStringLiteral("hi")), &context,
                         [&](const MethodResult& result) { answer = result; });
    // The handler has run, the caller has not been answered yet.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer.has_value());

    drainEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isSuccess());
    EXPECT_EQ(answer->value(), QVariant(QStringLiteral("hi")));
}

TEST(MethodChannel, CallbackIsDroppedWhenItsContextIsGone) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    channel.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });

    bool answered = false;
    auto context = std::make_unique<QObject>();
    channel.invokeMethod(QStringLiteral("m"), {}, context.get(), [&](const MethodResult&) { answered = true; });
    context.reset();
    drainEvents();
    EXPECT_FALSE(answered);
}

TEST(MethodChannel, FailingCallbackDoesNotEscapeTheEventLoop) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    channel.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });

    bool reached = false;
    channel.invokeMethod(QStringLiteral("m"), {}, nullptr, [&](const MethodResult&) {
        reached = true;
        throw std::runtime_error("caller broke");
    });
    EXPECT_NO_THROW(drainEvents());
    EXPECT_TRUE(reached);
}

TEST(MethodChannel, CoroutineCallAnswersAfterSuspending) {
    MethodChannelRegistry registry;
    MethodChannel channel(kChannel, registry);
    channel.setMethodCallHandler([](const MethodCall& call) {
        if (call.method == QStringLiteral("double")) return MethodResult::success(call.arguments.toInt() * 2);
        return MethodResult::notImplemented();
    });

    auto task = channel.invokeMethodAsync(QStringLiteral("double"), QVariant(21));
    EXPECT_FALSE(task.isReady());
    const MethodResult doubled = tessarine_testing::waitForTask(task);
    EXPECT_TRUE(doubled.isSuccess());
    EXPECT_EQ(doubled.value(), QVariant(42));

    auto unknown = channel.invokeMethodAsync(QStringLiteral("Double"), QVariant(1));
    EXPECT_TRUE(tessarine_testing::waitForTask(unknown).isNotImplemented());
}

TEST(MethodChannel, TheProcessRegistryIsOneObject) {
    EXPECT_EQ(&MethodChannelRegistry::instance(), &MethodChannelRegistry::instance());
    MethodChannel channel(QStringLiteral("com.tessarine.studio/unused"));
    EXPECT_EQ(&channel.messenger(), &MethodChannelRegistry::instance());
}

}  // namespace
