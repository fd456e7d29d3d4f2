/**
 * Builds the first screen's locale formats once and ends. The engine's locale tables and ICU's
 * data are shared by the whole process, so the page's own first formatter, made a moment later on
 * the main thread, finds them ready instead of paying for their set-up before the first frame.
 */
import { SHOWN_DATE } from './formats';

new Intl.DateTimeFormat(undefined, SHOWN_DATE).format(Date.now());
(1234).toLocaleString();
self.close();
