/** The locale formats the first screen draws with, shared by the page and the worker that warms them. */

/** The Inspector's dates: abbreviated month, day, hour and two-digit minute. */
export const SHOWN_DATE: Intl.DateTimeFormatOptions = {
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
};
