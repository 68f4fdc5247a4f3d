// A module whose only content is its resources (version information, strings).
