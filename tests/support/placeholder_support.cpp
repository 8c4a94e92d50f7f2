namespace pw_test { void placeholderSupport() {} }
