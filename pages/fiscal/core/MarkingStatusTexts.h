#pragma once
// Texts of the FN's marking work and notification exchange states.

#include <QString>

QString MessageStateToStr(int Value);
QString MCCheckStatusToStr(int Value);
QString MCNotificationStatusToStr(int Value);
QString MCStorageSizeToStr(int Value);
