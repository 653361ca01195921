/*
 * Holds the process-wide hooks behind one mutex; getters return copies, so a hook runs with the
 * mutex released and may itself call these functions.
 */
#include "kestrel/DriverDialogs.h"

#include <mutex>

namespace kestrel {

namespace {
std::mutex g_mutex;
DialogHook g_properties;
DialogHook g_tables;
NoticeHook g_notice;
}

void setPropertiesDialog(DialogHook hook) { std::lock_guard l(g_mutex); g_properties = std::move(hook); }
void setTablesDialog(DialogHook hook) { std::lock_guard l(g_mutex); g_tables = std::move(hook); }
// Empty until a hook is set, and calling an empty std::function throws, so test the copy first.
DialogHook propertiesDialog() { std::lock_guard l(g_mutex); return g_properties; }
DialogHook tablesDialog() { std::lock_guard l(g_mutex); return g_tables; }
void setNoticeHook(NoticeHook hook) { std::lock_guard l(g_mutex); g_notice = std::move(hook); }
NoticeHook noticeHook() { std::lock_guard l(g_mutex); return g_notice; }

} // namespace kestrel
