#pragma once

// The group roles of a ward database, shared by the tables of the records and of the pictures.
namespace serverschema {

// The group roles: doctors read and write records and read the trail; administrators
// besides manage doctors, delete records and restore.
constexpr const char *doctorRole = "quillcase_doctor";
constexpr const char *adminRole = "quillcase_admin";

} // namespace serverschema
