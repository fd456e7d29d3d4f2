/** Whether the writing page shows its views yet: only once a test or benchmark has put its project in place. */
export const devState: { shown: boolean } = $state({ shown: false });
