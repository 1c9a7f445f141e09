// ConnectionString: the attributes of an ODBC connection string, and its secrets kept out of sight.
#pragma once

#include "ORVODBCExport.h"

#include <string>
#include <string_view>
#include <vector>

struct ConnectionAttribute {
    std::string name;
    std::string value;
};

// "Name=value;Name={value};..." as drivers read it: a value in braces may hold ";" and "}}"
// stands for one "}". Blanks around names are dropped, empty attributes skipped. False for an
// attribute without "=" or a brace left open.
ORVODBC_API bool ParseConnectionString(std::string_view text,
                                       std::vector<ConnectionAttribute>& attributes);

// PWD, or any attribute whose name holds "password" (PASSWORD, SSLPassword), in any case.
ORVODBC_API bool IsSecretAttribute(std::string_view name);

// "Name=value" as a connection string must write it so that nothing in the value can end it or
// start another attribute: in braces, with "}" doubled, whenever it holds anything but plain
// characters.
ORVODBC_API std::string ConnectionAttributeText(std::string_view name, std::string_view value);

// The connection string with the value of every secret written "***", for messages; one that
// does not parse shows only that it does not, since where its secret ends is unknown.
ORVODBC_API std::string ConnectionStringForDisplay(std::string_view text);

// text with every value of a secret of the connection string in it replaced by "***", so a
// driver that repeats the string in its message does not show the password.
ORVODBC_API std::string HideSecrets(std::string_view text, std::string_view connectionString);
