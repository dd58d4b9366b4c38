/*
 * Each watch calls the stored begin hook when built and the end hook when destroyed, when one is
 * set.
 */
#include "device/CallWatch.h"

namespace {

CallWatch::Hook g_begin = nullptr;
CallWatch::Hook g_end = nullptr;

}  // namespace

void CallWatch::SetHooks(Hook begin, Hook end) {
    g_begin = begin;
    g_end = end;
}

CallWatch::CallWatch() {
    if (g_begin) g_begin();
}

CallWatch::~CallWatch() {
    if (g_end) g_end();
}
