// Keeps every library non-empty while its pieces are being filled in.
