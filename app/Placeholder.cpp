// replaced by the start-up and settings operations
