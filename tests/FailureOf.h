#pragma once

#include "core/Failure.h"

#include <QString>

#include <functional>

// The message of the Failure the step throws, or "<no failure>".
inline QString failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}
