#pragma once

// The group roles of a ward database, shared by the tables of the records and of the pictures.
namespace serverschema {

// The group roles: doctors read and write records and read the trail; administrators
// besides manage doctors, delete records and restore.
constexpr const char *doctorRole = "quillcase_doctor";
constexpr const char *adminRole = "quillcase_admin";
// Owns the one function that writes the trail for the doctors; may add trail rows and nothing
// else, and no one signs in as it or is a member of it.
constexpr const char *trailWriterRole = "quillcase_trail_writer";

} // namespace serverschema
