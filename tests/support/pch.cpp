// Builds the precompiled header that every test program reuses (GoogleTest and the toolkit).
