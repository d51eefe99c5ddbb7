#pragma once

// quillcase-bench --course: the course record of a long stay. Records of 300 notes each in an
// encrypted file: a note's save, the 病程记录 tab showing a record's notes, switching records
// with the tab open, and the print preview of a whole course record. Needs a window system
// (the offscreen one is used when none is set).
int runCourseBench(int argc, char **argv);
