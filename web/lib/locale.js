// The browser's default-locale number text, for formatNumber below one million.
mergeInto(LibraryManager.library, {
  $qwibNumberFormat: null,
  qwib_locale_format_number__deps: ['$qwibNumberFormat', '$qwibTextToWasm'],
  qwib_locale_format_number: function (value) {
    if (!qwibNumberFormat) qwibNumberFormat = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 });
    return qwibTextToWasm(qwibNumberFormat.format(value));
  },
});
