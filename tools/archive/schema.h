// The archive's schema (schema.sql, built in): making and migrating it, and the check that a
// database is at this program's version before anything is read into it.
#pragma once

#include <string>

#include "database.h"

// The schema's text, and the version its last block makes.
extern const char* const kSchemaText;
int schemaVersion();

// Makes the schema in an empty database, or migrates one of an older version; refuses one of a
// newer version. Says what it did or why not on stdout or stderr; false when it did not.
bool initSchema(Database& db);

// False, said on stderr, when the database is not at this program's version.
bool checkSchema(Database& db);
