import type { EnvironmentRecord } from './environment-record';

// Cloud edition (the default build); the standalone build swaps in
// environment.standalone.ts through angular.json's fileReplacements.
export const environment: EnvironmentRecord = {
  standalone: false,
  apiUrl: 'https://api.tobaro.app/api',
};
