// The profile calls the recover index makes, in one table so that a test can watch them.
#pragma once

struct IndexProfileCalls {
  int (*getString)(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                   const char* file);
  bool (*writeString)(const char* section, const char* key, const char* value, const char* file);
};

// The calls in use: the profile service's own unless a test has put others in place.
const IndexProfileCalls& IndexProfile();
// nullptr puts the profile service's own calls back.
void SetIndexProfileCalls(const IndexProfileCalls* calls);
