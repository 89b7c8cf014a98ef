#pragma once
// Conversions between the library's wide texts and Java strings, between date
// parts and java.util.Date, and a pending Java exception as text. Each takes
// the calling thread's environment itself.
#include <jni.h>

#include <string>

// A new local reference, null for a null text. Characters above U+FFFF become
// surrogate pairs; a character that is no Unicode scalar value becomes U+FFFD.
jstring ws2js(const wchar_t *text);
jstring ws2js(const std::wstring &text);
// The string's text, a pair of surrogates as one character and an unpaired one
// as U+FFFD; null gives "". deleteLocalRef drops the caller's reference.
std::wstring js2ws(jstring text, bool deleteLocalRef);

// A Date of local time from calendar parts (month 1-12); null when none can be made.
jobject toDate(int year, int month, int day, int hour, int minute, int second);
// Fills each part whose pointer is not null; a null date changes nothing.
// False when a Java exception stopped it; the exception stays pending.
bool fromDate(jobject date, int *year, int *month, int *day, int *hour, int *minute, int *second);

// The pending exception's toString text, cleared; "" when none is pending.
std::wstring getException();
