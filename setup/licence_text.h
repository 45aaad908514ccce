// The licence shown read-only on the licence page.
#pragma once

// The licence, with CR LF line breaks at fixed places.
const char* licenceText();
