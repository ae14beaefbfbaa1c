import { Routes } from '@angular/router';

/** Filled by the session, shop and shell screens. */
export const routes: Routes = [];
