// The whole chain through a private cupsd (lpadmin -m everywhere) is not written yet.
